#!/bin/sh
# Stages files that only the Unix side can make, for failure paths that
# permissions cannot stage when the tests run as root.
set -e
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
# Every write to it fails: a disk that is full.
ln -s /dev/full "$dir/full.bin"
# 2^31 bytes, one more than a byte array can hold, without using the disk.
truncate -s 2147483648 "$dir/2GiB.bin"
# 1.5 GiB: a 32-bit process cannot hold the buffer and the array of a Read
# of it at once.
truncate -s 1610612736 "$dir/1.5GiB.bin"
# 4 GiB and 5 bytes: a 32-bit position would take it for a file of 5 bytes.
truncate -s 4294967301 "$dir/4GiB+5.bin"
# A file whose reported size is larger than what a read delivers.
for candidate in /sys/kernel/mm/transparent_hugepage/enabled /sys/kernel/profiling /sys/power/state; do
    if [ -r "$candidate" ] && [ "$(stat -L -c %s "$candidate")" -gt "$(wc -c <"$candidate")" ]; then
        ln -s "$candidate" "$dir/short-read.bin"
        break
    fi
done
exit 0
