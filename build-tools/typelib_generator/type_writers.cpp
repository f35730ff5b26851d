/*
 * Turns the descriptions into calls on the platform's type-creation interface. Each of the three
 * writers sets the common attributes, adds the contents and lays the type out as its last step.
 * WriteInterface makes one reference to the encoding enumeration and passes it to WriteMethod for
 * each method, where a MethodSignature holds the parameter data while the platform copies it.
 * Results go through Check, so a failure throws and leaves the type half filled.
 */
#include "type_writers.h"

#include "generation_failure.h"

#include <wrl/client.h>

#include <vector>

namespace brindlemoss::typelib_generator {

using Microsoft::WRL::ComPtr;
using namespace brindlemoss::type_library;

namespace {

void WriteCommonAttributes(ICreateTypeInfo* type, const wchar_t* name, const GUID* guid,
    const wchar_t* helpString, Version version)
{
    // The GUID is optional: the enumeration passes null and gets none.
    if (guid) Check(type->SetGuid(*guid), L"setting the GUID of", name);
    Check(type->SetDocString(Text(helpString)), L"setting the help string of", name);
    Check(type->SetVersion(version.major, version.minor), L"setting the version of", name);
}

// The reference by which `from` names `to`, a type of this or another library.
HREFTYPE ReferTo(ICreateTypeInfo* from, ITypeInfo* to, const wchar_t* name)
{
    HREFTYPE reference = 0;
    Check(from->AddRefTypeInfo(to, &reference), L"adding a reference to", name);
    return reference;
}

// Takes a type still being created. A reference can only be added to an ITypeInfo, so the target
// is asked for that interface first, and the other overload does the rest.
HREFTYPE ReferTo(ICreateTypeInfo* from, ICreateTypeInfo* to, const wchar_t* name)
{
    ComPtr<ITypeInfo> target;
    Check(to->QueryInterface(IID_PPV_ARGS(&target)), L"reading back the type information of", name);
    return ReferTo(from, target.Get(), name);
}

void LayOut(ICreateTypeInfo* type, const wchar_t* name)
{
    Check(type->LayOut(), L"laying out", name);
}

// The storage behind one method's FUNCDESC, which AddFuncDesc copies.
class MethodSignature {
public:
    // Both vectors get their full size here and never grow, because the elements hold pointers
    // into `defaults_` and to `pointee_`. Growing a vector or copying the object would leave those
    // pointers aimed at the wrong storage, hence the deleted copy operations.
    MethodSignature(const MethodDescription& method, HREFTYPE encodeType)
        : elements_(method.parameters.count), defaults_(method.parameters.count)
    {
        pointee_.vt = VT_VARIANT;
        std::size_t index = 0;
        for (const ParameterDescription& parameter : method.parameters) {
            ELEMDESC& element = elements_[index];
            element.tdesc = TypeOf(parameter.type, encodeType);
            element.paramdesc.wParamFlags = parameter.flags;
            // Only a flagged parameter gets a default record; for the others pparamdescex stays
            // null and their slot in `defaults_` is unused. The slot shares the parameter's index,
            // so a default on the third parameter sits in defaults_[2].
            if (parameter.flags & PARAMFLAG_FHASDEFAULT) {
                PARAMDESCEX& extra = defaults_[index];
                extra.cBytes = sizeof(PARAMDESCEX);
                VariantInit(&extra.varDefaultValue);
                extra.varDefaultValue.vt = VT_I4;
                extra.varDefaultValue.lVal = parameter.defaultValue;
                element.paramdesc.pparamdescex = &extra;
            }
            ++index;
        }
    }
    MethodSignature(const MethodSignature&) = delete;
    MethodSignature& operator=(const MethodSignature&) = delete;

    ELEMDESC* Parameters() { return elements_.data(); }

private:
    // A pointer needs a second TYPEDESC for what it points at, and a user-defined type needs the
    // reference made in the interface being written. A value outside the listed cases would leave
    // vt at 0, VT_EMPTY, so a new ParameterType needs a case here.
    TYPEDESC TypeOf(ParameterType type, HREFTYPE encodeType)
    {
        TYPEDESC described{};
        switch (type) {
        case ParameterType::Bstr: described.vt = VT_BSTR; break;
        case ParameterType::Variant: described.vt = VT_VARIANT; break;
        case ParameterType::PointerToVariant:
            described.vt = VT_PTR;
            described.lptdesc = &pointee_;
            break;
        case ParameterType::EncodeType:
            described.vt = VT_USERDEFINED;
            described.hreftype = encodeType;
            break;
        }
        return described;
    }

    // Shared by every pointer-to-VARIANT parameter of the method, as they all point at the same
    // kind of thing.
    TYPEDESC pointee_{};
    std::vector<ELEMDESC> elements_;
    std::vector<PARAMDESCEX> defaults_;
};

void WriteMethod(ICreateTypeInfo* type, UINT index, const MethodDescription& method, const MethodForm& form,
    HREFTYPE encodeType)
{
    // Has to outlive AddFuncDesc, since `function` only points at its parameter array.
    MethodSignature signature(method, encodeType);
    FUNCDESC function{};
    function.memid = method.dispatchId;
    function.lprgelemdescParam = signature.Parameters();
    function.funckind = form.funcKind;
    function.invkind = form.invokeKind;
    function.callconv = form.callConv;
    function.cParams = static_cast<SHORT>(method.parameters.count);
    function.cParamsOpt = form.optionalVariants;
    function.elemdescFunc.tdesc.vt = form.returnType;
    function.wFuncFlags = form.funcFlags;
    // oVft stays 0: LayOut gives each method the slot after the ones before it.
    Check(type->AddFuncDesc(index, &function), L"adding the method", method.name);

    // The platform expects the method's name first and then the parameters in order, so a method
    // with two parameters passes three names. The function must have been added at `index` before
    // it can be named.
    std::vector<LPOLESTR> names{Text(method.name)};
    for (const ParameterDescription& parameter : method.parameters) names.push_back(Text(parameter.name));
    Check(type->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())),
        L"naming the method and parameters of", method.name);
    Check(type->SetFuncDocString(index, Text(method.helpString)), L"setting the help string of", method.name);
}

} // namespace

void WriteEnumeration(ICreateTypeInfo* type, const EnumDescription& description)
{
    WriteCommonAttributes(type, description.name, nullptr, description.helpString, description.version);
    Check(type->SetAlignment(description.alignment), L"setting the alignment of", description.name);

    UINT index = 0;
    for (const EnumMemberDescription& member : description.members) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = member.value;
        // Converts in place from VT_I4 to the type the description stores. A value that does not
        // fit fails here: 70000 converted to VT_I2 would overflow and throw under the member's
        // name.
        Check(VariantChangeType(&value, &value, 0, description.storedValue), L"converting the value of",
            member.name);

        VARDESC variable{};
        variable.memid = member.memberId;
        // Points at the loop's own variable, so `value` has to stay alive until AddVarDesc
        // returns. VAR_CONST below is what tells the platform to read this pointer rather than an
        // instance offset.
        variable.lpvarValue = &value;
        variable.elemdescVar.tdesc.vt = description.memberType;
        variable.varkind = VAR_CONST;
        Check(type->AddVarDesc(index, &variable), L"adding the member", member.name);
        Check(type->SetVarName(index, Text(member.name)), L"naming the member", member.name);
        Check(type->SetVarDocString(index, Text(member.helpString)), L"setting the help string of",
            member.name);
        ++index;
    }
    LayOut(type, description.name);
}

void WriteInterface(ICreateTypeInfo* type, const InterfaceDescription& description, ICreateTypeInfo* encodeType)
{
    WriteCommonAttributes(type, description.name, description.guid, description.helpString,
        description.version);

    ComPtr<ITypeLib> baseLibrary;
    // The base interface is looked up in a library loaded on the machine that runs the generator,
    // so a missing base library stops the generation here.
    Check(LoadTypeLib(description.baseLibrary, &baseLibrary), L"loading", description.baseLibrary);
    ComPtr<ITypeInfo> base;
    Check(baseLibrary->GetTypeInfoOfGuid(*description.base, &base), L"finding the base interface in",
        description.baseLibrary);
    Check(type->AddImplType(0, ReferTo(type, base.Get(), description.baseLibrary)),
        L"deriving from the base interface", description.name);

    // One reference serves all the methods; it is valid only within `type`, the interface that it
    // was added to.
    const HREFTYPE encodeTypeReference = ReferTo(type, encodeType, L"the encoding enumeration");
    UINT index = 0;
    for (const MethodDescription& method : description.methods) {
        // Ascending indexes keep the methods in the order of the description, which also decides
        // their slots in the table; reordering the description changes the binary interface.
        WriteMethod(type, index++, method, description.form, encodeTypeReference);
    }
    // Last: the platform lays the interface out again when the flags make it dual.
    Check(type->SetTypeFlags(description.typeFlags), L"setting the type flags of", description.name);
    LayOut(type, description.name);
}

void WriteClass(ICreateTypeInfo* type, const ClassDescription& description, ICreateTypeInfo* implemented)
{
    WriteCommonAttributes(type, description.name, description.guid, description.helpString,
        description.version);
    Check(type->SetTypeFlags(description.typeFlags), L"setting the type flags of", description.name);
    Check(type->AddImplType(0, ReferTo(type, implemented, description.name)), L"adding the interface of",
        description.name);
    // Index 0 is the implemented interface added just above; the flags can be set only once that
    // entry exists.
    Check(type->SetImplTypeFlags(0, description.interfaceFlags), L"marking the interface of",
        description.name);
    LayOut(type, description.name);
}

} // namespace brindlemoss::typelib_generator
