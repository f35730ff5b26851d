// The registrar's replacement variables: %NAME% in a script stands for the
// value added under NAME.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace brindlemoss {

class ReplacementVariables {
public:
    // Throws std::bad_alloc when the pair cannot be stored.
    void Add(const wchar_t* name, const wchar_t* value);

    // The value of the first variable added under `name`, compared without
    // regard to case; null when there is none.
    const std::wstring* Find(const wchar_t* name, std::size_t length) const noexcept;

private:
    std::vector<std::pair<std::wstring, std::wstring>> variables_;
};

} // namespace brindlemoss
