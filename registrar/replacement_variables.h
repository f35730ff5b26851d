// The registrar's replacement variables: %NAME% in a script stands for the
// value added under NAME.
#pragma once

#include <string>
#include <vector>

namespace brindlemoss {

// How a value reads inside a quoted string of the script: as script text
// (each doubled quote stands for one), or as the literal it is.
enum class VariableForm { ScriptText, Literal };

struct ReplacementVariable {
    std::wstring name;
    std::wstring value;
    VariableForm form;
};

class ReplacementVariables {
public:
    // Throws std::bad_alloc when the pair cannot be stored.
    void Add(const wchar_t* name, const wchar_t* value, VariableForm form = VariableForm::ScriptText);

    // The first variable added under `name`, compared without regard to
    // case; null when there is none.
    const ReplacementVariable* Find(const wchar_t* name, std::size_t length) const noexcept;

private:
    std::vector<ReplacementVariable> variables_;
};

} // namespace brindlemoss
