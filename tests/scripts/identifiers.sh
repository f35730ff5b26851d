# Sourced by the drivers: a GUID that include/Brindlemoss.h defines as
# BRINDLEMOSS_GUID_<name>, in registry form. Needs $here, the driver's folder
# one level below tests/.
guid_of() {
    sed -n "s/^#define BRINDLEMOSS_GUID_$1 //p" "$here/../../include/Brindlemoss.h" | tr -d ' ' | tr ',' ' ' |
        { read -r l w1 w2 b1 b2 b3 b4 b5 b6 b7 b8
          printf '{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}' \
              "$l" "$w1" "$w2" "$b1" "$b2" "$b3" "$b4" "$b5" "$b6" "$b7" "$b8"; }
}
