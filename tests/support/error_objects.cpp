#include "error_objects.h"

#include "Brindlemoss.h"
#include "scratch_folder.h"
#include "unique_resource.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <iomanip>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

ErrorObject TakeErrorObject()
{
    ErrorObject error;
    ComPtr<IErrorInfo> info;
    // An empty slot answers S_FALSE, which is a success code, so the comparison is with S_OK and
    // not through FAILED.
    if (GetErrorInfo(0, &info) != S_OK || !info) return error;
    error.present = true;
    info->GetGUID(&error.guid);
    UniqueBstr source, description, helpFile;
    info->GetSource(source.put());
    info->GetDescription(description.put());
    info->GetHelpFile(helpFile.put());
    error.source = TextOf(source.get());
    error.description = TextOf(description.get());
    error.helpFile = TextOf(helpFile.get());
    info->GetHelpContext(&error.helpContext);
    return error;
}

void PublishSentinel()
{
    ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    create->SetDescription(const_cast<LPOLESTR>(L"sentinel"));
    ComPtr<IErrorInfo> info;
    // SetErrorInfo takes the IErrorInfo side of the object and holds its own reference, so both
    // local pointers may go at the end.
    create.As(&info);
    SetErrorInfo(0, info.Get());
}

bool IsSentinel(const ErrorObject& error)
{
    return error.present && error.description == L"sentinel";
}

namespace {

// The error object as a failure message shows it.
std::string Shown(const ErrorObject& error)
{
    if (!error.present) return "no error object";
    const std::wstring& description = error.description;
    std::string text = "an error object with the description \"";
    for (const wchar_t c : description) {
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // A wchar_t is 16 bits on Windows, so the escape is a backslash, a "u" and four
            // digits: six characters and the terminator fit in eight.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            text += escaped;
        }
    }
    return text + "\"";
}

// A success leaves the thread's error object as it found it.
::testing::AssertionResult StillTheSentinel()
{
    const ErrorObject error = TakeErrorObject();
    PublishSentinel();
    if (IsSentinel(error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the sentinel was replaced: " << Shown(error);
}

} // namespace

::testing::AssertionResult NothingPublished()
{
    const ErrorObject error = TakeErrorObject();
    PublishSentinel();
    if (IsSentinel(error) || !error.present) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the sentinel was replaced: " << Shown(error);
}

::testing::AssertionResult NoErrorObjectLeft()
{
    const ErrorObject error = TakeErrorObject();
    PublishSentinel();
    if (!error.present) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "an error object was left on the thread: " << Shown(error);
}

::testing::AssertionResult Published(const ExpectedFailure& failure)
{
    const ErrorObject error = TakeErrorObject();
    PublishSentinel();
    if (!error.present) return ::testing::AssertionFailure() << "no error object for 0x" << std::hex << failure.code;
    // Help file and help context are not compared. The failure text shows the description found,
    // and names the source or GUID only where it differs.
    if (error.description != failure.message || error.source != kExpectErrorSource || error.guid != CLSID_BinaryFile) {
        return ::testing::AssertionFailure()
               << "not the error object of 0x" << std::hex << failure.code << ": " << Shown(error)
               << (error.source == kExpectErrorSource ? "" : ", another source")
               << (error.guid == CLSID_BinaryFile ? "" : ", another GUID");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PublishedFor(HRESULT code)
{
    for (const ExpectedFailure* failure :
         {&kExpectOpenFileFailed, &kExpectReadFileFailed, &kExpectWriteFileFailed, &kExpectCreateFailed}) {
        if (failure->code == code) return Published(*failure);
    }
    const ::testing::AssertionResult expected = code == S_OK ? StillTheSentinel() : NoErrorObjectLeft();
    if (expected) return expected;
    return ::testing::AssertionFailure() << "wrong error object for 0x" << std::hex << code << ": "
                                         << expected.message();
}
