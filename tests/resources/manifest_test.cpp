// The manifest is embedded where Windows looks for a program's own (RT_MANIFEST number 1), names
// the common controls 6.0.0.0 and asks to run as the invoker; the system's activation context,
// built from the program file, reads it the same way.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_file.h"

namespace velqa::resources::testing {
namespace {

// Lets UniqueHandle own an activation context: CreateActCtxW signals failure with
// INVALID_HANDLE_VALUE rather than null, and ReleaseActCtx frees it.
struct ActivationContextTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static bool is_valid(Handle handle) { return handle != INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { ::ReleaseActCtx(handle); }
};
using ActivationContext = platform::UniqueHandle<ActivationContextTraits>;

// Builds the context from the program file's manifest resource number 1
// (CREATEPROCESS_MANIFEST_RESOURCE_ID); on failure the handle is invalid and GetLastError holds
// the reason.
ActivationContext program_activation_context() {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = kProgramPath;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    return ActivationContext(::CreateActCtxW(&request));
}

// The whole answer of QueryActCtxW for one information class, or empty when it fails.
std::vector<std::byte> query(HANDLE context, ULONG info_class, DWORD index = 0) {
    // The first call passes no buffer only to learn the size needed; its failure is expected and
    // ignored.
    SIZE_T needed = 0;
    ::QueryActCtxW(0, context, &index, info_class, nullptr, 0, &needed);
    std::vector<std::byte> answer(needed);
    // A zero size means the size query gave nothing, so an empty vector is returned instead of
    // calling with no buffer.
    if (needed == 0 ||
        !::QueryActCtxW(0, context, &index, info_class, answer.data(), needed, &needed)) {
        return {};
    }
    return answer;
}

TEST(Manifest, IsEmbeddedAsTheProgramsOwnAndNamesItsTwoRequests) {
    const ProgramFile program;
    ASSERT_TRUE(program.loaded()) << "LoadLibraryExW failed with " << program.load_error();
    // Resource type Manifest number 1 is the program's own manifest.
    const auto bytes = program.resource(ResourceType::Manifest, 1);
    ASSERT_FALSE(bytes.empty()) << "no RT_MANIFEST resource number 1";
    // The bytes are taken as narrow text, so the searches match only a single-byte encoding such
    // as UTF-8.
    const std::string text(bytes.begin(), bytes.end());
    for (const char* part : {
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             R"(publicKeyToken="6595b64144ccf1df")",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
         }) {
        // Each fragment must appear verbatim, attribute order and quoting included, so
        // reformatting the manifest can make this test fail.
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST(Manifest, SystemReadsItAsRunningAsTheInvoker) {
    const ActivationContext context = program_activation_context();
    ASSERT_TRUE(context) << "CreateActCtxW failed with " << ::GetLastError();
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    SIZE_T written = 0;
    // Run level information has a fixed size, so one call into a stack structure is enough.
    ASSERT_TRUE(::QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext,
                               &level, sizeof level, &written))
        << "QueryActCtxW failed with " << ::GetLastError();
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

TEST(Manifest, SystemResolvesTheCommonControlsDependency) {
    const ActivationContext context = program_activation_context();
    ASSERT_TRUE(context) << "CreateActCtxW failed with " << ::GetLastError();
    // Detailed information has a variable length, so it goes through query's two-call pattern.
    const auto details = query(context.get(), ActivationContextDetailedInformation);
    ASSERT_GE(details.size(), sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION));
    const auto* detail =
        reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(details.data());
    // The program's own manifest is assembly 1; the common controls are the one dependency.
    ASSERT_EQ(detail->ulAssemblyCount, 2u);
    // Index 2 selects the dependency, since the program's own manifest is assembly 1.
    const auto assembly = query(context.get(), AssemblyDetailedInformationInActivationContext, 2);
    ASSERT_GE(assembly.size(), sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION));
    const auto* info =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(assembly.data());
    ASSERT_NE(info->lpAssemblyEncodedAssemblyIdentity, nullptr);
    const std::wstring identity{info->lpAssemblyEncodedAssemblyIdentity};
    // rfind at position 0 checks that the encoded identity starts with the assembly name followed
    // by a comma; the failure message narrows each wide character.
    EXPECT_EQ(identity.rfind(L"Microsoft.Windows.Common-Controls,", 0), 0u)
        << std::string(identity.begin(), identity.end());
}

}  // namespace
}  // namespace velqa::resources::testing
