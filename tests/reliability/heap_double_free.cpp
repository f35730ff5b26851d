// Frees one block twice: the fault that the heap check must see, so that a
// silent heap check cannot pass for a clean one.
#include <windows.h>

#include <cstdio>

int main()
{
    HANDLE heap = GetProcessHeap();
    void* block = HeapAlloc(heap, 0, 24);
    HeapFree(heap, 0, block);
    // The second free is the fault; its result does not matter here.
    HeapFree(heap, 0, block);
    std::puts("freed twice");
    return 0;
}
