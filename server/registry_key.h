// An owner for an open registry key. The predefined roots are never held by
// one: they are not ours to close.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace brindlemoss {

struct RegistryKeyCloser {
    void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueHkey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

} // namespace brindlemoss
