// Owners of GLib, GObject and cairo objects, so that every reference and error is freed once.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace pevrana {

// Owns one GObject reference.
template <typename T>
struct TGObjectRef {
  T* Object = nullptr;
  explicit TGObjectRef(T* object) : Object(object) {}
  ~TGObjectRef() {
    if (Object != nullptr) g_object_unref(Object);
  }
  TGObjectRef(const TGObjectRef&) = delete;
  TGObjectRef& operator=(const TGObjectRef&) = delete;
};

// A deleter that frees with the C function Free.
template <auto Free>
struct TFreeWith {
  template <typename T>
  void operator()(T* Object) const {
    Free(Object);
  }
};

// A unique owner of a C object freed with Free, such as
// TOwned<cairo_surface_t, cairo_surface_destroy>.
template <typename T, auto Free>
using TOwned = std::unique_ptr<T, TFreeWith<Free>>;

using TGCharPtr = TOwned<gchar, g_free>;
// Receives the GError of a call that reports one through a GError** argument, and frees it:
//   TGErrorOut error; if (!call(..., error.Out())) Report(error.Message("unknown error"));
class TGErrorOut {
 public:
  TGErrorOut() = default;
  ~TGErrorOut() {
    if (FError != nullptr) g_error_free(FError);
  }
  TGErrorOut(const TGErrorOut&) = delete;
  TGErrorOut& operator=(const TGErrorOut&) = delete;

  GError** Out() { return &FError; }
  // The error's number, 0 when none was reported.
  int Code() const { return FError != nullptr ? FError->code : 0; }
  // The error's message, or Fallback when none was reported.
  std::string Message(const char* Fallback) const {
    return FError != nullptr && FError->message != nullptr ? FError->message : Fallback;
  }

 private:
  GError* FError = nullptr;
};

}  // namespace pevrana
