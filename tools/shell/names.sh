# Sourced by driver.sh: the names the drivers speak, the Windows name of a
# Unix path and the identifiers that include/Brindlemoss.h defines, with
# the keys that a registration writes.

# The Windows name of a Unix path, through the drive Z: that Wine maps to the
# Unix root; a relative path is taken from the current directory.
windows_path() {
    case $1 in
        /*) printf 'Z:%s' "$1" | tr / '\\' ;;
        *) printf 'Z:%s/%s' "$(pwd)" "$1" | tr / '\\' ;;
    esac
}

# A GUID that include/Brindlemoss.h defines as BRINDLEMOSS_GUID_<name>, the
# one place where it is spelled, in registry form.
guid_of() {
    sed -n "s/^#define BRINDLEMOSS_GUID_$1 //p" "$root/include/Brindlemoss.h" | tr -d ' ' | tr ',' ' ' |
        { read -r l w1 w2 b1 b2 b3 b4 b5 b6 b7 b8
          printf '{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}' \
              "$l" "$w1" "$w2" "$b1" "$b2" "$b3" "$b4" "$b5" "$b6" "$b7" "$b8"; }
}
clsid=$(guid_of CLSID_BinaryFile)
libid=$(guid_of LIBID_BrindlemossLib)
appid=$(guid_of APPID_Brindlemoss)
iid=$(guid_of IID_IBinaryFile)
# Every key below the classes root that a registration writes; none holds a
# space, so a loop may split the list.
registration_keys="Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1 CLSID\\$clsid AppID\\$appid AppID\\Brindlemoss.DLL
TypeLib\\$libid Interface\\$iid"
