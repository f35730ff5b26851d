// What a call costs by each way in: the table, Invoke, a name lookup
// first; and the lookup of a name alone, by the object and by its type
// information.
#include "floors.h"
#include "sections.h"

namespace bench {

namespace {

// Five ways to read the same 16 bytes run as contenders of one RunRounds call, so their ratios
// come from the same rounds. The file has to stay in place until the last round, because both
// floors open it anew on each call.
void ReadCalls(Session& session, IDispatch* object)
{
    const std::wstring path = session.scratch.File(L"small.bin");
    std::uint8_t bytes[16];
    FillPattern(bytes, sizeof bytes);
    WriteFileBytes(path, bytes, sizeof bytes);
    const UniqueBstr name = Bstr(path);

    wchar_t readName[] = L"Read";
    LPOLESTR names[] = {readName};
    DISPID readId = DISPID_UNKNOWN;
    // The id is resolved once, ahead of the rounds, so the plain Invoke contender pays for no
    // lookup.
    Require(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &readId), "GetIDsOfNames");

    // Both pointers are borrowed: `name` and `path` own the characters and must outlive the
    // rounds, since the lambdas capture just the pointers.
    BSTR bstrName = name.get();
    const wchar_t* filePath = path.c_str();
    // The VARIANT lends out the BSTR that `name` owns, so it is left without a VariantClear, which
    // would free the string under the later calls. DISPPARAMS says one positional argument and no
    // named ones.
    const auto invokeRead = [object, bstrName](DISPID id, VARIANT* result) {
        VARIANT argument;
        argument.vt = VT_BSTR;
        argument.bstrVal = bstrName;
        DISPPARAMS parameters{&argument, nullptr, 1, 0};
        EXCEPINFO exception{};
        UINT argumentError = 0;
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result, &exception,
                              &argumentError);
    };

    // The position in this list is the index that Seconds and Ratio take, and kRows below names
    // the contenders in the same order. With a batch of 200 run twice a round, one sample averages
    // 400 calls.
    const Rounds calls = RunRounds(
        {TimedRead(session.file, bstrName),
         [invokeRead, readId](int n) {
             UniqueVariant result;
             HRESULT hr = S_OK;
             return TimeEach(n, [&] { hr = invokeRead(readId, result.get()); }, [&] {
                 Require(hr, "Invoke");
                 result.reset();
             });
         },
         [invokeRead, object](int n) {
             UniqueVariant result;
             HRESULT hr = S_OK;
             return TimeEach(n,
                             [&] {
                                 // The lookup is repeated inside the measured callable, and its
                                 // name is a writable local array because LPOLESTR is not const.
                                 wchar_t method[] = L"Read";
                                 LPOLESTR methodNames[] = {method};
                                 DISPID id = DISPID_UNKNOWN;
                                 hr = object->GetIDsOfNames(IID_NULL, methodNames, 1, LOCALE_USER_DEFAULT, &id);
                                 // Invoke is skipped when the lookup fails, so `hr` still holds
                                 // the lookup's own error for the check that follows.
                                 if (SUCCEEDED(hr)) hr = invokeRead(id, result.get());
                             },
                             [&] {
                                 Require(hr, "GetIDsOfNames and Invoke");
                                 result.reset();
                             });
         },
         TimedDesignFloorOfRead(filePath),
         [filePath](int n) {
             // ReadIntoBuffer refuses a file larger than its buffer; 64 bytes leave room for the
             // 16, and a count other than 16 fails the run.
             std::uint8_t buffer[64];
             std::int64_t read = 0;
             return TimeEach(n, [&] { read = ReadIntoBuffer(filePath, buffer, sizeof buffer); },
                             [&] { Require(read == 16, "the physical floor of Read"); });
         }},
        200, session.settings.smallRounds);

    static const char* const kRows[] = {"table call (IBinaryFile)", "IDispatch::Invoke", "GetIDsOfNames + Invoke",
                                        "design floor of Read", "physical floor of Read"};
    Report& report = session.report;
    report.Section("Calls of Read on a 16-byte file (us per call)", "calls",
                   {{"us", "us", 2}, {"/table call", "ratio_table", 3}});
    // Seconds become microseconds by 1e6, and row 0 is its own base, hence 1.0. Ratio is a median
    // of per-round ratios, so it can differ slightly from the quotient of the two printed times.
    for (std::size_t c = 0; c < sizeof kRows / sizeof kRows[0]; ++c)
        report.Row(kRows[c], {calls.Seconds(c) * 1e6, c == 0 ? 1.0 : calls.Ratio(c, 0)});
    report.Note("physical floor: CreateFile, ReadFile, CloseHandle, which under Wine are three requests to the "
                "wine server (open, the file's descriptor, close)");
    DeleteFileW(path.c_str());
}

void NameLookups(Session& session, IDispatch* object)
{
    ComPtr<ITypeInfo> info;
    Require(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), "GetTypeInfo");

    // One name at a time, as a script host asks; the three methods in turn.
    static wchar_t kRead[] = L"Read", kWrite[] = L"Write", kWriteString[] = L"WriteString";
    // Static storage lets the lambdas use the names without capturing them.
    static LPOLESTR kMethods[] = {kRead, kWrite, kWriteString};
    ITypeInfo* typeInfo = info.Get();
    const Rounds lookups = RunRounds(
        {[object](int n) {
             DISPID id = 0;
             HRESULT hr = S_OK;
             const double seconds = TimeBatch(n, [&](int i) {
                 // OR-ing the results keeps the failure bit of any call without a branch in the
                 // loop. After several different errors the value may be a mixture of codes, good
                 // for telling failure from success but not for naming the cause.
                 hr |= object->GetIDsOfNames(IID_NULL, &kMethods[i % 3], 1, LOCALE_USER_DEFAULT, &id);
             });
             Require(hr, "GetIDsOfNames");
             return seconds;
         },
         [typeInfo](int n) {
             MEMBERID id = 0;
             HRESULT hr = S_OK;
             const double seconds =
                 TimeBatch(n, [&](int i) { hr |= typeInfo->GetIDsOfNames(&kMethods[i % 3], 1, &id); });
             Require(hr, "ITypeInfo::GetIDsOfNames");
             return seconds;
         }},
        30000, session.settings.smallRounds);

    // Contender 1 over contender 0: 600 ns by the type information against 100 ns by the object
    // would give 6.0.
    const double lookupRatio = lookups.Ratio(1, 0);
    Report& report = session.report;
    report.Section("One-name GetIDsOfNames (ns per call)", "get_ids_of_names",
                   {{"ns", "ns", 1}, {"info/object", "ratio_type_info_over_object", 2}});
    // This row is the base of the comparison, so its ratio column gets kNaN and the figure stands
    // in the next row.
    report.Row("object (name cache)", {lookups.Seconds(0) * 1e9, kNaN});
    report.Row("ITypeInfo::GetIDsOfNames", {lookups.Seconds(1) * 1e9, lookupRatio});
    report.Target("GetIDsOfNames, type info / object", "get_ids_of_names_type_info_over_object", lookupRatio, false,
                  5.0);
}

} // namespace

// The ComPtr holds the IDispatch reference for both measurements, which get a bare pointer and
// must not keep it.
void CallBench(Session& session)
{
    ComPtr<IDispatch> object;
    Require(session.file->QueryInterface(IID_PPV_ARGS(&object)), "IDispatch");
    ReadCalls(session, object.Get());
    NameLookups(session, object.Get());
}

} // namespace bench
