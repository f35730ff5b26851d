#include "process_counters.h"

#include "export_of.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cstdint>
#include <vector>

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        ADD_FAILURE() << "GetProcessMemoryInfo: " << GetLastError();
        return 0;
    }
    if (counters.cb >= sizeof counters && counters.PrivateUsage > 0) return counters.PrivateUsage;
    // Wine 8 fills the basic counters only (cb says so), and its commit
    // figure is the resident part alone, blind to memory that is committed
    // but never touched. The committed private regions are what Windows
    // counts as private usage.
    SIZE_T committed = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
    }
    return committed;
}

namespace {

// The entries of NtQuerySystemInformation(SystemHandleInformation).
struct SystemHandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    void* object;
    ACCESS_MASK access;
};
struct SystemHandles {
    ULONG count;
    SystemHandleEntry entries[1];
};
constexpr int kSystemHandleInformation = 16;

// The object type of each handle of this process, from the system's list of
// every process's handles; false when it cannot be had.
bool OwnHandleTypes(std::vector<BYTE>* types)
{
    using QueryExport = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
    const auto query = ExportOf<QueryExport>(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");
    std::vector<std::uint8_t> buffer(1 << 20);
    for (int attempt = 0; query && attempt < 4; ++attempt, buffer.resize(buffer.size() * 4)) {
        ULONG needed = 0;
        if (query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) != 0) continue;
        const auto* handles = reinterpret_cast<const SystemHandles*>(buffer.data());
        for (ULONG i = 0; i < handles->count; ++i) {
            if (handles->entries[i].ownerProcessId == GetCurrentProcessId()) types->push_back(handles->entries[i].objectType);
        }
        return true;
    }
    ADD_FAILURE() << "the process's handles cannot be counted";
    return false;
}

} // namespace

DWORD HandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    // Wine 8 answers 0 there; its list of every process's handles is complete.
    std::vector<BYTE> types;
    return OwnHandleTypes(&types) ? static_cast<DWORD>(types.size()) : 0;
}

std::map<int, DWORD> HandleCountsByKind()
{
    std::map<int, DWORD> counts;
    std::vector<BYTE> types;
    if (OwnHandleTypes(&types)) {
        for (BYTE type : types) ++counts[type];
    }
    return counts;
}
