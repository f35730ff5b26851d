// What a 32-bit client meets that a 64-bit one does not: an address space
// in which a large file's buffer and its array do not both fit, and methods
// that are __stdcall, whose callee takes its arguments off the stack.
#include "error_objects.h"
#include "loaded_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

// Copies `bytes` bytes of arguments onto the stack, calls `method` as a
// __stdcall caller does (nothing is taken off the stack afterwards), stores
// its result and returns how far the stack pointer moved over the call:
// 0 when the callee removed exactly its arguments.
#if defined(_MSC_VER)
// Visual C++ takes no assembler text at file scope: the same instructions
// as a function with no prologue of the compiler's.
extern "C" __declspec(naked) long __cdecl StackMovementOfCall(void*, const void*, unsigned, HRESULT*)
{
    __asm {
        push ebp
        mov ebp, esp
        push ebx
        push esi
        push edi
        mov ebx, esp
        mov ecx, [ebp + 16]
        sub esp, ecx
        mov edi, esp
        mov esi, [ebp + 12]
        cld
        rep movsb
        call dword ptr [ebp + 8]
        mov ecx, [ebp + 20]
        mov [ecx], eax
        mov eax, esp
        sub eax, ebx
        mov esp, ebx
        pop edi
        pop esi
        pop ebx
        pop ebp
        ret
    }
}
#else
extern "C" long StackMovementOfCall(void* method, const void* arguments, unsigned bytes, HRESULT* result);
asm(R"(
    .text
    .globl _StackMovementOfCall
_StackMovementOfCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %ebx
    movl 16(%ebp), %ecx
    subl %ecx, %esp
    movl %esp, %edi
    movl 12(%ebp), %esi
    cld
    rep movsb
    call *8(%ebp)
    movl 20(%ebp), %ecx
    movl %eax, (%ecx)
    movl %esp, %eax
    subl %ebx, %eax
    movl %ebx, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
#endif

namespace {

// The arguments of one call as the stack holds them, in order, each at
// least four bytes (a VARIANT passed by value takes sixteen).
class StackArguments {
public:
    template <class T>
    StackArguments& Add(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    const void* Data() const { return bytes_.data(); }
    unsigned Size() const { return static_cast<unsigned>(bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
};

void* Slot(IBinaryFile* file, int index) { return (*reinterpret_cast<void***>(file))[index]; }

TEST(ThirtyTwoBitClient, EarlyBoundCallsLeaveTheStackBalanced)
{
    ScratchFolder folder;
    // A load of its own, freed at the end: the other tests of this program
    // count what loads and unloads leave behind.
    const LoadedServer server;
    const ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
    ASSERT_TRUE(file);
    const auto name = MakeBstr(folder / L"balanced\\file.bin");
    const auto text = MakeBstr(L"balanced");
    ByteArrayVariant data(Bytes{1, 2, 3});
    UniqueVariant read;
    IBinaryFile* self = file.Get();

    struct Call {
        const char* what;
        int slot;
        StackArguments arguments;
        HRESULT expected;
    };
    const Call calls[] = {
        {"Write", 8, StackArguments().Add(self).Add(name.get()).Add(data.value), S_OK},
        {"WriteString", 9,
         StackArguments().Add(self).Add(name.get()).Add(text.get()).Add(UTIL_ENCODE_TYPE_UTF16LE), S_OK},
        {"Read", 7, StackArguments().Add(self).Add(name.get()).Add(read.get()), S_OK},
        {"Read refused", 7, StackArguments().Add(self).Add(static_cast<BSTR>(nullptr)).Add(read.get()), E_POINTER},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        HRESULT result = E_FAIL;
        EXPECT_EQ(StackMovementOfCall(Slot(self, call.slot), call.arguments.Data(), call.arguments.Size(), &result), 0);
        EXPECT_EQ(result, call.expected);
    }
}

TEST(ThirtyTwoBitClient, AReadThatCannotGetItsMemoryLeavesNothingAndTheNextReadWorks)
{
    ScratchFolder folder;
    const LoadedServer server;
    const ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
    ASSERT_TRUE(file);
    PublishSentinel();
    UniqueVariant result;
    result->vt = VT_I4;
    result->lVal = 7;
    // 1.5 GiB: its buffer and its array would take 3 GiB of an address
    // space of 2.
    EXPECT_EQ(file->Read(MakeBstr(UnixFixture("1.5GiB.bin")).get(), result.get()), E_OUTOFMEMORY);
    EXPECT_EQ(result->vt, VT_EMPTY);
    EXPECT_TRUE(NothingPublished());

    WriteFileBytes(folder / L"small.bin", Bytes{4, 5, 6});
    UniqueVariant small;
    ASSERT_EQ(file->Read(MakeBstr(folder / L"small.bin").get(), small.get()), S_OK);
    EXPECT_EQ(BytesOf(*small.get()), (Bytes{4, 5, 6}));
}

TEST(ThirtyTwoBitClient, ATextWhoseEncodingCannotGetItsMemoryLeavesTheFileAsItWas)
{
    // The longest text that this address space gives, to within 50 MB: its
    // UTF-32 buffer takes twice as many bytes, which no free block holds.
    ScratchFolder folder;
    const LoadedServer server;
    const ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
    ASSERT_TRUE(file);
    UINT units = 500000000;
    brindlemoss::UniqueBstr text;
    for (; units >= 50000000 && !text; units -= 25000000) text.reset(SysAllocStringLen(nullptr, units));
    if (!text) GTEST_SKIP() << "not even 100 MB of text can be had in this process";
    units = SysStringLen(text.get());
    std::fill(text.get(), text.get() + units, L'\u20AC');
    WriteFileBytes(folder / L"kept.txt", Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    const std::wstring before = folder.Snapshot();
    for (const UTIL_ENCODE_TYPE type : {UTIL_ENCODE_TYPE_UTF32LE, UTIL_ENCODE_TYPE_UTF32BE}) {
        SCOPED_TRACE(type);
        PublishSentinel();
        EXPECT_EQ(file->WriteString(MakeBstr(folder / L"kept.txt").get(), text.get(), type), E_OUTOFMEMORY);
        EXPECT_EQ(file->WriteString(MakeBstr(folder / L"new\\x.txt").get(), text.get(), type), E_OUTOFMEMORY);
        EXPECT_TRUE(NoErrorObjectLeft());
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

} // namespace
