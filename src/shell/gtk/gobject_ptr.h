// GObjects owned through std::unique_ptr: the reference is dropped when the owner goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velqa::shell::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace velqa::shell::gtk
