// The handle kinds of the Windows implementation files. Only they include this header.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include "platform/directory.h"
#include "platform/unique_handle.h"

namespace velqa::platform::windows {

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static bool is_valid(Handle handle) { return handle != INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { ::FindClose(handle); }
};
using FindHandle = UniqueHandle<FindHandleTraits>;

// A kernel object handle; both NULL and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static void close(Handle handle) { ::CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

struct CertificateStoreTraits {
    using Handle = HCERTSTORE;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { ::CertCloseStore(handle, 0); }
};
using CertificateStore = UniqueHandle<CertificateStoreTraits>;

struct CertificateContextTraits {
    using Handle = const CERT_CONTEXT*;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { ::CertFreeCertificateContext(handle); }
};
using CertificateContext = UniqueHandle<CertificateContextTraits>;

struct CertificateChainTraits {
    using Handle = const CERT_CHAIN_CONTEXT*;
    static Handle invalid() { return nullptr; }
    static bool is_valid(Handle handle) { return handle != nullptr; }
    static void close(Handle handle) { ::CertFreeCertificateChain(handle); }
};
using CertificateChain = UniqueHandle<CertificateChainTraits>;

// A folder is a directory that is not a name-surrogate reparse point (a symbolic link or a
// junction): links are handled as files whatever they point to.
inline EntryKind kind_of(DWORD attributes, DWORD reparse_tag) {
    const bool surrogate =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparse_tag);
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !surrogate ? EntryKind::Folder
                                                                 : EntryKind::File;
}

}  // namespace velqa::platform::windows
