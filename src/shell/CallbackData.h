// Objects handed to C callbacks as their user data: released to the callback as a unique_ptr and
// taken back as one, so that who owns the object is visible on both sides.
#pragma once

#include <glib.h>

#include <memory>

namespace pevrana {

template <typename T>
gpointer ReleaseToCallback(std::unique_ptr<T> Object) {
  return Object.release();
}

template <typename T>
std::unique_ptr<T> TakeFromCallback(gpointer Data) {
  return std::unique_ptr<T>(static_cast<T*>(Data));
}

// A GDestroyNotify that frees user data of type T.
template <typename T>
void DestroyCallbackData(gpointer Data) {
  TakeFromCallback<T>(Data);
}

}  // namespace pevrana
