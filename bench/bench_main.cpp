// The object's methods timed against the least work each must do, in one
// process, side by side: ratios hold on a shared machine where absolute
// times do not. Prints a table and writes the same figures as JSON.
//
//   bench.exe [--quick] [--only NAME] the whole run, or one section of it
//                                     (read, write, write-string, calls,
//                                     memory, script); --quick: fewer rounds
//   bench.exe --peak-memory FILE      one Read of FILE in a fresh process,
//                                     printing its memory counters
#include "Brindlemoss.h"

#include "child_process.h"
#include "floors.h"
#include "measurement.h"
#include "report.h"
#include "sample_text.h"

#include <windows.h>
#include <oleauto.h>
#include <psapi.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool condition, const std::string& what)
{
    if (!condition) throw Failure(what);
}

void Require(HRESULT hr, const std::string& what)
{
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        throw Failure(what + " failed: " + code);
    }
}

std::wstring WindowsPathOf(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c) path += (*c == '/') ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

std::string SizeLabel(std::size_t size)
{
    return size >= kMiB ? std::to_string(size / kMiB) + " MiB" : std::to_string(size / kKiB) + " KiB";
}

template <class T>
struct ComRelease {
    void operator()(T* p) const noexcept { p->Release(); }
};
template <class T>
using ComOwner = std::unique_ptr<T, ComRelease<T>>;

struct BstrOwner {
    void operator()(BSTR text) const noexcept { SysFreeString(text); }
};
using UniqueBstr = std::unique_ptr<OLECHAR, BstrOwner>;

UniqueBstr Bstr(const std::wstring& text)
{
    return UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

struct ArrayOwner {
    void operator()(SAFEARRAY* array) const noexcept { SafeArrayDestroy(array); }
};
using UniqueArray = std::unique_ptr<SAFEARRAY, ArrayOwner>;

struct BlockOwner {
    void operator()(void* block) const noexcept { std::free(block); }
};
using UniqueBlock = std::unique_ptr<std::uint8_t, BlockOwner>;

// Bytes that are neither zero nor repeating, so that no layer can take a
// short cut on them.
void FillPattern(std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t state = 0x12345678u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

void WriteFileBytes(const std::wstring& path, const void* bytes, std::size_t size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(file != INVALID_HANDLE_VALUE, "creating a bench file");
    DWORD written = 0;
    const bool complete = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
    CloseHandle(file);
    Require(complete, "writing a bench file");
}

bool SameBytes(SAFEARRAY* a, SAFEARRAY* b)
{
    if (!a || !b || a->rgsabound[0].cElements != b->rgsabound[0].cElements) return false;
    return std::memcmp(a->pvData, b->pvData, a->rgsabound[0].cElements) == 0;
}

bool SameFiles(const std::wstring& a, const std::wstring& b)
{
    UniqueArray first(ReadIntoNewArray(a.c_str()));
    UniqueArray second(ReadIntoNewArray(b.c_str()));
    return SameBytes(first.get(), second.get());
}

// Seconds of `call`, one call at a time, each followed by `cleanUp`
// outside the timing.
template <class Call, class CleanUp>
double TimeEach(int batch, Call call, CleanUp cleanUp)
{
    double total = 0;
    for (int i = 0; i < batch; ++i) {
        const double start = Now();
        call();
        total += Now() - start;
        cleanUp();
    }
    return total;
}

struct Settings {
    int smallRounds = 11;
    int largeRounds = 5;
    // A large write varies more from round to round than a large read does.
    int largeWriteRounds = 9;
    int textRounds = 7;
    int scriptRounds = 41;
    int memoryRuns = 3;
};

class Bench {
public:
    Bench(const Settings& settings, IBinaryFile* file, std::wstring folder)
        : settings_(settings), file_(file), folder_(std::move(folder))
    {
    }

    void Reads();
    void Writes();
    void WriteStrings();
    void Calls();
    void PeakMemory();
    void Script();
    Report& Results() { return report_; }
    void RemoveFiles();

private:
    std::wstring Scratch(const std::wstring& name)
    {
        const std::wstring path = folder_ + L"\\" + name;
        files_.push_back(path);
        return path;
    }
    void ReadGroup(const std::vector<std::size_t>& sizes, int batch, int rounds);
    void WriteGroup(const std::vector<std::size_t>& sizes, int batch, int rounds);

    Settings settings_;
    IBinaryFile* file_;
    std::wstring folder_;
    std::vector<std::wstring> files_;
    Report report_;
    // The physical floor's buffer: as large as the largest file, touched once.
    UniqueBlock standing_;
    std::size_t standingSize_ = 0;
    double readScaling_[3] = {kNaN, kNaN, kNaN};
    double writeScaling_[3] = {kNaN, kNaN, kNaN};
};

// One group of sizes measured in the same rounds, so that the cost per MiB
// of two sizes is compared between neighbours in time too.
void Bench::ReadGroup(const std::vector<std::size_t>& sizes, int batch, int rounds)
{
    struct Subject {
        std::size_t size;
        std::wstring path;
        UniqueBstr name;
    };
    std::vector<Subject> subjects;
    for (const std::size_t size : sizes) {
        Subject subject{size, Scratch(L"read-" + std::to_wstring(size) + L".bin"), nullptr};
        FillPattern(standing_.get(), size);
        WriteFileBytes(subject.path, standing_.get(), size);
        subject.name = Bstr(subject.path);
        subjects.push_back(std::move(subject));
    }

    std::vector<Operation> contenders;
    for (const Subject& subject : subjects) {
        // The floors must hand back what Read hands back, or they would be
        // cheaper for the wrong reason.
        VARIANT result;
        VariantInit(&result);
        Require(file_->Read(subject.name.get(), &result), "Read");
        UniqueArray floor(ReadIntoNewArray(subject.path.c_str()));
        Require(result.vt == (VT_ARRAY | VT_UI1) && SameBytes(result.parray, floor.get()),
                "Read and its floor giving the same bytes");
        Require(ReadIntoBuffer(subject.path.c_str(), standing_.get(), standingSize_) ==
                    static_cast<std::int64_t>(subject.size),
                "reading into the standing buffer");
        VariantClear(&result);

        BSTR name = subject.name.get();
        const wchar_t* path = subject.path.c_str();
        IBinaryFile* file = file_;
        std::uint8_t* standing = standing_.get();
        const std::size_t capacity = standingSize_;
        contenders.push_back([file, name](int n) {
            VARIANT v;
            VariantInit(&v);
            HRESULT hr = S_OK;
            const double seconds = TimeEach(n, [&] { hr = file->Read(name, &v); }, [&] {
                Require(hr, "Read");
                VariantClear(&v);
            });
            return seconds;
        });
        contenders.push_back([path](int n) {
            SAFEARRAY* array = nullptr;
            return TimeEach(n, [&] { array = ReadIntoNewArray(path); }, [&] {
                Require(array != nullptr, "the design floor of Read");
                SafeArrayDestroy(array);
            });
        });
        contenders.push_back([path, standing, capacity](int n) {
            std::int64_t read = 0;
            return TimeEach(n, [&] { read = ReadIntoBuffer(path, standing, capacity); },
                            [&] { Require(read >= 0, "the physical floor of Read"); });
        });
    }

    const Samples samples = SideBySide(contenders, batch, 1, rounds);
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        const auto& dll = samples[3 * s];
        const auto& design = samples[3 * s + 1];
        const auto& physical = samples[3 * s + 2];
        report_.Row(SizeLabel(subjects[s].size), {Median(dll) * 1e3, Median(design) * 1e3, Median(physical) * 1e3,
                                                  Median(Ratios(dll, design)), Median(Ratios(dll, physical))});
        const std::string key = "read_" + std::to_string(subjects[s].size / kMiB) + "mib_vs_design";
        if (subjects[s].size >= 64 * kMiB)
            report_.Target("Read " + SizeLabel(subjects[s].size) + " / design floor", key,
                           Median(Ratios(dll, design)), true, 1.10);
    }
    if (subjects.size() == 2) {
        // Cost per MiB of the larger size over that of the smaller, round by round.
        const double scale = static_cast<double>(subjects[0].size) / static_cast<double>(subjects[1].size);
        for (int c = 0; c < 3; ++c) {
            std::vector<double> perMiB;
            for (std::size_t r = 0; r < samples[c].size(); ++r)
                perMiB.push_back(samples[3 + c][r] * scale / samples[c][r]);
            readScaling_[c] = Median(perMiB);
        }
    }
    for (const Subject& subject : subjects) DeleteFileW(subject.path.c_str());
}

void Bench::Reads()
{
    standingSize_ = 512 * kMiB;
    standing_.reset(static_cast<std::uint8_t*>(std::malloc(standingSize_)));
    Require(standing_ != nullptr, "the standing buffer");
    std::memset(standing_.get(), 1, standingSize_);

    report_.Section("Read of a page-cached file (ms per call; ratios DLL / floor, medians of per-round ratios)", "read",
                    {{"DLL", "dll_ms", 3},
                     {"design floor", "design_floor_ms", 3},
                     {"physical floor", "physical_floor_ms", 3},
                     {"DLL/design", "ratio_design", 3},
                     {"DLL/physical", "ratio_physical", 3}});
    ReadGroup({4 * kKiB}, 100, settings_.smallRounds);
    ReadGroup({1 * kMiB}, 10, settings_.smallRounds);
    ReadGroup({64 * kMiB, 512 * kMiB}, 1, settings_.largeRounds);
    report_.Row("per MiB, 512 MiB / 64 MiB", {readScaling_[0], readScaling_[1], readScaling_[2], kNaN, kNaN});
    report_.Note("design floor: CreateFile, one ReadFile into a fresh buffer, SafeArrayCreateVector, one memcpy");
    report_.Note("physical floor: CreateFile, one ReadFile into a buffer that already exists");
    report_.Target("Read cost per MiB, 512 MiB / 64 MiB", "read_per_mib_512_vs_64", readScaling_[0], true, 1.20);
}

void Bench::WriteGroup(const std::vector<std::size_t>& sizes, int batch, int rounds)
{
    struct Subject {
        std::size_t size;
        UniqueArray source;
        std::wstring dllPath;
        std::wstring floorPath;
        std::wstring physicalPath;
        UniqueBstr dllName;
    };
    std::vector<Subject> subjects;
    for (const std::size_t size : sizes) {
        Subject subject{size, UniqueArray(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size))),
                        Scratch(L"write-dll-" + std::to_wstring(size) + L".bin"),
                        Scratch(L"write-floor-" + std::to_wstring(size) + L".bin"),
                        Scratch(L"write-physical-" + std::to_wstring(size) + L".bin"), nullptr};
        Require(subject.source != nullptr, "the array to write");
        FillPattern(static_cast<std::uint8_t*>(subject.source->pvData), size);
        subject.dllName = Bstr(subject.dllPath);
        subjects.push_back(std::move(subject));
    }

    std::vector<Operation> contenders;
    for (const Subject& subject : subjects) {
        VARIANT data;
        data.vt = VT_ARRAY | VT_UI1;
        data.parray = subject.source.get();
        Require(file_->Write(subject.dllName.get(), data), "Write");
        Require(WriteCopyOfArray(subject.floorPath.c_str(), subject.source.get()), "the floor of Write");
        Require(WriteArrayInPlace(subject.physicalPath.c_str(), subject.source.get()), "the physical floor of Write");
        Require(SameFiles(subject.dllPath, subject.floorPath) && SameFiles(subject.dllPath, subject.physicalPath),
                "Write and its floors writing the same bytes");
        DeleteFileW(subject.dllPath.c_str());
        DeleteFileW(subject.floorPath.c_str());
        DeleteFileW(subject.physicalPath.c_str());

        // Every call makes a new file, and the file goes again outside the
        // timing. Replacing a file instead would time the disk: ext4 starts
        // writing a truncated and rewritten file back as it is closed, and
        // the next truncation waits for that.
        IBinaryFile* file = file_;
        BSTR name = subject.dllName.get();
        SAFEARRAY* source = subject.source.get();
        const wchar_t* floorPath = subject.floorPath.c_str();
        const wchar_t* physicalPath = subject.physicalPath.c_str();
        contenders.push_back([file, name, data](int n) {
            HRESULT hr = S_OK;
            return TimeEach(n, [&] { hr = file->Write(name, data); }, [&] {
                Require(hr, "Write");
                DeleteFileW(name);
            });
        });
        contenders.push_back([floorPath, source](int n) {
            bool written = false;
            return TimeEach(n, [&] { written = WriteCopyOfArray(floorPath, source); }, [&] {
                Require(written, "the floor of Write");
                DeleteFileW(floorPath);
            });
        });
        contenders.push_back([physicalPath, source](int n) {
            bool written = false;
            return TimeEach(n, [&] { written = WriteArrayInPlace(physicalPath, source); }, [&] {
                Require(written, "the physical floor of Write");
                DeleteFileW(physicalPath);
            });
        });
    }

    const Samples samples = SideBySide(contenders, batch, 1, rounds);
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        const auto& dll = samples[3 * s];
        const auto& floor = samples[3 * s + 1];
        const auto& physical = samples[3 * s + 2];
        report_.Row(SizeLabel(subjects[s].size), {Median(dll) * 1e3, Median(floor) * 1e3, Median(physical) * 1e3,
                                                  Median(Ratios(dll, floor)), Median(Ratios(dll, physical))});
        if (subjects[s].size >= 64 * kMiB)
            report_.Target("Write " + SizeLabel(subjects[s].size) + " / floor",
                           "write_" + std::to_string(subjects[s].size / kMiB) + "mib_vs_floor",
                           Median(Ratios(dll, floor)), true, 1.10);
    }
    if (subjects.size() == 2) {
        const double scale = static_cast<double>(subjects[0].size) / static_cast<double>(subjects[1].size);
        for (int c = 0; c < 3; ++c) {
            std::vector<double> perMiB;
            for (std::size_t r = 0; r < samples[c].size(); ++r)
                perMiB.push_back(samples[3 + c][r] * scale / samples[c][r]);
            writeScaling_[c] = Median(perMiB);
        }
    }
    for (const Subject& subject : subjects) {
        DeleteFileW(subject.dllPath.c_str());
        DeleteFileW(subject.floorPath.c_str());
        DeleteFileW(subject.physicalPath.c_str());
    }
}

void Bench::Writes()
{
    report_.Section("Write of a byte array as a new file in an existing folder (ms per call)", "write",
                    {{"DLL", "dll_ms", 3},
                     {"floor", "floor_ms", 3},
                     {"physical floor", "physical_floor_ms", 3},
                     {"DLL/floor", "ratio", 3},
                     {"DLL/physical", "ratio_physical", 3}});
    WriteGroup({4 * kKiB}, 50, settings_.smallRounds);
    WriteGroup({1 * kMiB}, 10, settings_.smallRounds);
    WriteGroup({64 * kMiB, 512 * kMiB}, 1, settings_.largeWriteRounds);
    report_.Row("per MiB, 512 MiB / 64 MiB", {writeScaling_[0], writeScaling_[1], writeScaling_[2], kNaN, kNaN});
    report_.Note("floor: one copy of the array into a fresh buffer, CreateFile, one WriteFile, CloseHandle");
    report_.Note("physical floor: CreateFile, one WriteFile straight from the array, CloseHandle");
    report_.Note("each call writes a new file (the last one is deleted outside the timing)");
    report_.Target("Write cost per MiB, 512 MiB / 64 MiB", "write_per_mib_512_vs_64", writeScaling_[0], true, 1.20);
}

void Bench::WriteStrings()
{
    static const char* const kNames[] = {"0 ANSI (1252)", "1 UTF-8", "2 UTF-16LE", "3 UTF-16BE", "4 UTF-32LE",
                                         "5 UTF-32BE"};
    constexpr std::size_t kUnits = 16 * kMiB;
    UniqueBstr text(MakeMixedText(kUnits));
    Require(text != nullptr, "the text");
    std::size_t pairs = 0;
    std::size_t ascii = 0;
    for (std::size_t i = 0; i < kUnits; ++i) {
        if (text.get()[i] >= 0xD800 && text.get()[i] <= 0xDBFF) ++pairs;
        if (text.get()[i] < 0x80) ++ascii;
    }

    report_.Section("WriteString of a text of 16 Mi code units (ms per call)", "write_string",
                    {{"DLL", "dll_ms", 2}, {"floor", "floor_ms", 2}, {"DLL/floor", "ratio", 3}});
    const std::wstring dllPath = Scratch(L"text-dll.txt");
    const std::wstring floorPath = Scratch(L"text-floor.txt");
    const UniqueBstr dllName = Bstr(dllPath);
    for (int type = 0; type <= 5; ++type) {
        const auto encoding = static_cast<UTIL_ENCODE_TYPE>(type);
        Require(file_->WriteString(dllName.get(), text.get(), encoding), "WriteString");
        Require(WriteEncodedText(floorPath.c_str(), text.get(), type), "the floor of WriteString");
        Require(SameFiles(dllPath, floorPath), std::string("WriteString and its floor writing the same bytes in ") +
                                                   kNames[type]);
        DeleteFileW(dllPath.c_str());
        DeleteFileW(floorPath.c_str());

        IBinaryFile* file = file_;
        BSTR name = dllName.get();
        BSTR data = text.get();
        const wchar_t* floor = floorPath.c_str();
        const Samples samples = SideBySide(
            {[=](int n) {
                 HRESULT hr = S_OK;
                 return TimeEach(n, [&] { hr = file->WriteString(name, data, encoding); }, [&] {
                     Require(hr, "WriteString");
                     DeleteFileW(name);
                 });
             },
             [=](int n) {
                 bool written = false;
                 return TimeEach(n, [&] { written = WriteEncodedText(floor, data, type); }, [&] {
                     Require(written, "the floor of WriteString");
                     DeleteFileW(floor);
                 });
             }},
            1, 1, settings_.textRounds);
        const double ratio = Median(Ratios(samples[0], samples[1]));
        report_.Row(kNames[type], {Median(samples[0]) * 1e3, Median(samples[1]) * 1e3, ratio});
        report_.Target(std::string("WriteString ") + kNames[type] + " / floor",
                       "write_string_" + std::to_string(type) + "_vs_floor", ratio, true, type <= 1 ? 1.10 : 1.25);
    }
    char note[160];
    std::snprintf(note, sizeof note, "text: %zu units, %.1f%% ASCII, %zu surrogate pairs (%.1f%% of units)", kUnits,
                  100.0 * static_cast<double>(ascii) / kUnits, pairs, 200.0 * static_cast<double>(pairs) / kUnits);
    report_.Note(note);
    report_.Note("floors: 0, 1 WideCharToMultiByte twice + one WriteFile; 2 a copy; 3 a byte-swap loop; "
                 "4, 5 a widening loop; each behind its mark");
    DeleteFileW(dllPath.c_str());
    DeleteFileW(floorPath.c_str());
}

void Bench::Calls()
{
    const std::wstring path = Scratch(L"small.bin");
    std::uint8_t bytes[16];
    FillPattern(bytes, sizeof bytes);
    WriteFileBytes(path, bytes, sizeof bytes);
    const UniqueBstr name = Bstr(path);

    IDispatch* rawDispatch = nullptr;
    Require(file_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&rawDispatch)), "IDispatch");
    ComOwner<IDispatch> dispatch(rawDispatch);
    ITypeInfo* rawInfo = nullptr;
    Require(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &rawInfo), "GetTypeInfo");
    ComOwner<ITypeInfo> info(rawInfo);
    wchar_t readName[] = L"Read";
    LPOLESTR names[] = {readName};
    DISPID readId = DISPID_UNKNOWN;
    Require(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &readId), "GetIDsOfNames");

    IBinaryFile* file = file_;
    IDispatch* object = dispatch.get();
    BSTR bstrName = name.get();
    const wchar_t* filePath = path.c_str();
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

    const Samples calls = SideBySide(
        {[file, bstrName](int n) {
             VARIANT v;
             VariantInit(&v);
             HRESULT hr = S_OK;
             return TimeEach(n, [&] { hr = file->Read(bstrName, &v); }, [&] {
                 Require(hr, "Read");
                 VariantClear(&v);
             });
         },
         [invokeRead, readId](int n) {
             VARIANT v;
             VariantInit(&v);
             HRESULT hr = S_OK;
             return TimeEach(n, [&] { hr = invokeRead(readId, &v); }, [&] {
                 Require(hr, "Invoke");
                 VariantClear(&v);
             });
         },
         [invokeRead, object](int n) {
             VARIANT v;
             VariantInit(&v);
             HRESULT hr = S_OK;
             return TimeEach(n,
                             [&] {
                                 wchar_t method[] = L"Read";
                                 LPOLESTR methodNames[] = {method};
                                 DISPID id = DISPID_UNKNOWN;
                                 hr = object->GetIDsOfNames(IID_NULL, methodNames, 1, LOCALE_USER_DEFAULT, &id);
                                 if (SUCCEEDED(hr)) hr = invokeRead(id, &v);
                             },
                             [&] {
                                 Require(hr, "GetIDsOfNames and Invoke");
                                 VariantClear(&v);
                             });
         },
         [filePath](int n) {
             SAFEARRAY* array = nullptr;
             return TimeEach(n, [&] { array = ReadIntoNewArray(filePath); }, [&] {
                 Require(array != nullptr, "the design floor of Read");
                 SafeArrayDestroy(array);
             });
         },
         [filePath](int n) {
             std::uint8_t buffer[64];
             std::int64_t read = 0;
             return TimeEach(n, [&] { read = ReadIntoBuffer(filePath, buffer, sizeof buffer); },
                             [&] { Require(read == 16, "the physical floor of Read"); });
         }},
        200, 1, settings_.smallRounds);

    report_.Section("Calls of Read on a 16-byte file (us per call)", "calls",
                    {{"us", "us", 2}, {"/table call", "ratio_table", 3}});
    report_.Row("table call (IBinaryFile)", {Median(calls[0]) * 1e6, 1.0});
    report_.Row("IDispatch::Invoke", {Median(calls[1]) * 1e6, Median(Ratios(calls[1], calls[0]))});
    report_.Row("GetIDsOfNames + Invoke", {Median(calls[2]) * 1e6, Median(Ratios(calls[2], calls[0]))});
    report_.Row("design floor of Read", {Median(calls[3]) * 1e6, Median(Ratios(calls[3], calls[0]))});
    report_.Row("physical floor of Read", {Median(calls[4]) * 1e6, Median(Ratios(calls[4], calls[0]))});
    report_.Note("physical floor: CreateFile, ReadFile, CloseHandle, which under Wine are three requests to the "
                 "wine server (open, the file's descriptor, close)");

    // One name at a time, as a script host asks; the three methods in turn.
    static wchar_t kRead[] = L"Read", kWrite[] = L"Write", kWriteString[] = L"WriteString";
    static LPOLESTR kMethods[] = {kRead, kWrite, kWriteString};
    ITypeInfo* typeInfo = info.get();
    const Samples lookups = SideBySide(
        {[object](int n) {
             DISPID id = 0;
             HRESULT hr = S_OK;
             const double start = Now();
             for (int i = 0; i < n; ++i)
                 hr |= object->GetIDsOfNames(IID_NULL, &kMethods[i % 3], 1, LOCALE_USER_DEFAULT, &id);
             const double seconds = Now() - start;
             Require(hr, "GetIDsOfNames");
             return seconds;
         },
         [typeInfo](int n) {
             MEMBERID id = 0;
             HRESULT hr = S_OK;
             const double start = Now();
             for (int i = 0; i < n; ++i) hr |= typeInfo->GetIDsOfNames(&kMethods[i % 3], 1, &id);
             const double seconds = Now() - start;
             Require(hr, "ITypeInfo::GetIDsOfNames");
             return seconds;
         }},
        30000, 1, settings_.smallRounds);
    const double lookupRatio = Median(Ratios(lookups[1], lookups[0]));
    report_.Section("One-name GetIDsOfNames (ns per call)", "get_ids_of_names",
                    {{"ns", "ns", 1}, {"info/object", "ratio_type_info_over_object", 2}});
    report_.Row("object (name cache)", {Median(lookups[0]) * 1e9, kNaN});
    report_.Row("ITypeInfo::GetIDsOfNames", {Median(lookups[1]) * 1e9, lookupRatio});
    report_.Target("GetIDsOfNames, type info / object", "get_ids_of_names_type_info_over_object", lookupRatio, false,
                   5.0);
    DeleteFileW(path.c_str());
}

void Bench::PeakMemory()
{
    constexpr std::size_t kSize = 256 * kMiB;
    const std::wstring path = Scratch(L"peak-memory.bin");
    {
        UniqueBlock pattern(static_cast<std::uint8_t*>(std::malloc(kSize)));
        Require(pattern != nullptr, "the peak-memory file's bytes");
        FillPattern(pattern.get(), kSize);
        WriteFileBytes(path, pattern.get(), kSize);
    }

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<double> workingSet, pagefile;
    for (int run = 0; run < settings_.memoryRuns; ++run) {
        const ChildOutput child =
            RunChild(L"\"" + std::wstring(self) + L"\" --peak-memory \"" + path + L"\"", Scratch(L"peak-memory.out"));
        Require(child.started && child.exitCode == 0, "the peak-memory child");
        std::istringstream line(child.text);
        std::string tag;
        double size = 0, wsBefore = 0, wsPeak = 0, pfBefore = 0, pfPeak = 0;
        line >> tag >> size >> wsBefore >> wsPeak >> pfBefore >> pfPeak;
        Require(tag == "peak-memory" && size == kSize, "the peak-memory child's figures");
        workingSet.push_back((wsPeak - wsBefore) / size);
        pagefile.push_back((pfPeak - pfBefore) / size);
    }
    const double byWorkingSet = Median(workingSet);
    const double byPagefile = Median(pagefile);
    report_.Section("Peak memory of Read of a 256 MiB file, in a process of its own (multiple of the file's size)",
                    "peak_memory", {{"multiple", "multiple_of_file_size", 3}});
    report_.Row("PeakWorkingSetSize - before", {byWorkingSet});
    report_.Row("PeakPagefileUsage - before", {byPagefile});
    report_.Note("the target takes the larger; Wine reports PeakPagefileUsage as the current usage, not a peak");
    report_.Target("Peak memory of Read / file size", "peak_memory_of_read", std::max(byWorkingSet, byPagefile), true,
                   2.05);
    DeleteFileW(path.c_str());
}

void Bench::Script()
{
    const std::wstring source = Scratch(L"script-read.txt");
    Scratch(L"script-bf.txt");
    Scratch(L"script-fso.txt");
    std::string text;
    while (text.size() < kKiB) text += "The quick brown fox jumps over the lazy dog. ";
    text.resize(kKiB);
    WriteFileBytes(source, text.data(), text.size());

    const std::wstring command = L"cscript.exe //nologo \"" + WindowsPathOf(BENCH_SCRIPT) + L"\" \"" + folder_ +
                                 L"\" " + std::to_wstring(settings_.scriptRounds);
    const std::vector<TimedLine> lines = RunChildTimed(command, "done");
    Require(!lines.empty(), "the script host");

    // A batch's time runs from the line before it to its own line; every
    // kind of batch carries the cost of its loop and of one line, which the
    // empty batch measures.
    std::map<std::string, std::vector<double>> batches;
    double readBatch = 0, writeBatch = 0;
    bool started = false;
    std::string transcript;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        transcript += lines[i].text + "\n";
        std::istringstream fields(lines[i].text);
        std::string tag;
        fields >> tag;
        if (tag == "read-batch") fields >> readBatch;
        if (tag == "write-batch") fields >> writeBatch;
        if (started && tag != "done") batches[tag].push_back(lines[i].seconds - lines[i - 1].seconds);
        if (tag == "start") started = true;
    }
    // The script host reports a script's error on its console and still
    // ends with 0, so only the last line tells that it ran through.
    Require(!lines.empty() && lines.back().text == "done" && readBatch > 0 && writeBatch > 0,
            "the script (its output: " + transcript + ")");
    Require(SameFiles(folder_ + L"\\script-bf.txt", folder_ + L"\\script-fso.txt"),
            "WriteString and the file system object writing the same bytes");
    const auto perOperation = [&](const std::string& kind, const std::string& empty, double batch) {
        std::vector<double> micro;
        const auto& times = batches[kind];
        const auto& loops = batches[empty];
        for (std::size_t r = 0; r < times.size() && r < loops.size(); ++r)
            micro.push_back((times[r] - loops[r]) / batch * 1e6);
        return micro;
    };
    const std::vector<double> bfRead = perOperation("bf-read", "empty-read", readBatch);
    const std::vector<double> fsoRead = perOperation("fso-read", "empty-read", readBatch);
    const std::vector<double> fsoOpen = perOperation("fso-open", "empty-read", readBatch);
    const std::vector<double> bfWrite = perOperation("bf-write", "empty-write", writeBatch);
    const std::vector<double> fsoWrite = perOperation("fso-write", "empty-write", writeBatch);
    Require(!bfRead.empty() && bfRead.size() == fsoRead.size() && !bfWrite.empty(), "the script's batches");

    const double readRatio = Median(Ratios(bfRead, fsoRead));
    report_.Section("Script host (cscript, VBScript): us per operation, empty loop subtracted", "vbscript",
                    {{"BinaryFile", "binary_file_us", 1},
                     {"FileSystemObj", "file_system_object_us", 1},
                     {"ratio", "ratio", 3}});
    report_.Row("Read 1 KiB, BF/FSO", {Median(bfRead), Median(fsoRead), readRatio});
    // What the file system alone costs a script: the file object's open and
    // close, with no read and no second call, against its whole read.
    report_.Row("FSO open+close / FSO read", {kNaN, Median(fsoOpen), Median(Ratios(fsoOpen, fsoRead))});
    report_.Row("BF Read / FSO open+close", {kNaN, kNaN, Median(Ratios(bfRead, fsoOpen))});
    report_.Row("WriteString 1 KiB, BF/FSO", {Median(bfWrite), Median(fsoWrite), Median(Ratios(bfWrite, fsoWrite))});
    char note[160];
    std::snprintf(note, sizeof note, "%zu rounds of batches of %.0f reads and %.0f writes, each batch about 50 ms",
                  bfRead.size(), readBatch, writeBatch);
    report_.Note(note);
    report_.Note("FSO read: OpenTextFile(f).ReadAll; FSO open+close: Set s = OpenTextFile(f), nothing read");
    report_.Note("WriteString: 1024 characters, UTF-16LE; FSO: CreateTextFile(f, True, True).Write");
    report_.Target("Script Read 1 KiB, BinaryFile / FSO", "vbscript_read_vs_fso", readRatio, true, 0.80);
}

void Bench::RemoveFiles()
{
    for (const std::wstring& path : files_) DeleteFileW(path.c_str());
    RemoveDirectoryW(folder_.c_str());
}

ComOwner<IBinaryFile> CreateObject()
{
    IBinaryFile* file = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_IBinaryFile,
                                        reinterpret_cast<void**>(&file));
    Require(hr, "CoCreateInstance of Brindlemoss.BinaryFile (is the DLL registered?)");
    return ComOwner<IBinaryFile>(file);
}

// The child's side of the peak-memory figure: nothing but the object and
// one Read happen in this process.
int MeasurePeakMemory(const wchar_t* path)
{
    ComOwner<IBinaryFile> file = CreateObject();
    UniqueBstr name(SysAllocString(path));
    PROCESS_MEMORY_COUNTERS before{};
    PROCESS_MEMORY_COUNTERS after{};
    before.cb = after.cb = sizeof(PROCESS_MEMORY_COUNTERS);
    Require(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before) != 0, "GetProcessMemoryInfo");
    VARIANT result;
    VariantInit(&result);
    Require(file->Read(name.get(), &result), "Read");
    Require(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after) != 0, "GetProcessMemoryInfo");
    const ULONG size = result.parray->rgsabound[0].cElements;
    VariantClear(&result);
    std::printf("peak-memory %lu %llu %llu %llu %llu\n", size, static_cast<unsigned long long>(before.WorkingSetSize),
                static_cast<unsigned long long>(after.PeakWorkingSetSize),
                static_cast<unsigned long long>(before.PagefileUsage),
                static_cast<unsigned long long>(after.PeakPagefileUsage));
    return 0;
}

std::string PlatformName()
{
    using VersionFunction = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto version = reinterpret_cast<VersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    return version ? std::string("Wine ") + version() : std::string("Windows");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    try {
        if (argc == 3 && std::wcscmp(argv[1], L"--peak-memory") == 0) {
            status = MeasurePeakMemory(argv[2]);
        } else {
            Settings settings;
            std::wstring only;
            for (int i = 1; i < argc; ++i) {
                if (std::wcscmp(argv[i], L"--quick") == 0) settings = Settings{3, 1, 1, 1, 9, 1};
                if (std::wcscmp(argv[i], L"--only") == 0 && i + 1 < argc) only = argv[++i];
            }
            const std::wstring output = WindowsPathOf(BENCH_BINARY_DIR);
            const std::wstring folder = output + L"\\scratch";
            CreateDirectoryW(folder.c_str(), nullptr);
            ComOwner<IBinaryFile> file = CreateObject();
            Bench bench(settings, file.get(), folder);
            struct Cleanup {
                Bench& bench;
                ~Cleanup() { bench.RemoveFiles(); }
            } cleanup{bench};

            const struct {
                const wchar_t* name;
                void (Bench::*run)();
            } kSections[] = {
                {L"read", &Bench::Reads},    {L"write", &Bench::Writes},       {L"write-string", &Bench::WriteStrings},
                {L"calls", &Bench::Calls},   {L"memory", &Bench::PeakMemory}, {L"script", &Bench::Script},
            };
            for (const auto& section : kSections) {
                if (!only.empty() && only != section.name) continue;
                std::fprintf(stderr, "%ls...\n", section.name);
                (bench.*section.run)();
            }

            Report& report = bench.Results();
            report.Platform(PlatformName());
            report.Print();
            const std::wstring json = output + L"\\results.json";
            Require(report.WriteJson(json), "writing results.json");
            std::printf("\nFigures written to %ls\n", json.c_str());
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        status = 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "bench: out of memory\n");
        status = 1;
    }
    CoUninitialize();
    return status;
}
