/* A second file of the same C program that includes the header. */
#include "Brindlemoss.h"

const GUID* SecondCopyOfTheClassId(void) { return &CLSID_BinaryFile; }
