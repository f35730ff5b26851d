/* The identifiers of the library's resources, for the resource scripts, the
   code that loads them and the tests that read them. Plain #defines only:
   the resource compiler reads this file too. */
#ifndef BRINDLEMOSS_RESOURCE_IDS_H
#define BRINDLEMOSS_RESOURCE_IDS_H

/* Type "REGISTRY": the scripts that self-registration runs. */
#define IDR_APPID_REGISTRY_SCRIPT 101
#define IDR_BINARYFILE_REGISTRY_SCRIPT 102

/* Type "TYPELIB": the type library. */
#define IDR_TYPE_LIBRARY 1

/* The version block, and the string table's product name. */
#define IDR_VERSION_BLOCK 1
#define IDS_PRODUCT_NAME 100

#endif
