#!/bin/sh
# Runs systemd as PID 1 of a throw-away copy of this machine: a PID, mount, network and cgroup
# namespace of its own, the root an overlay whose changes live in a tmpfs, /sys read-only, a
# loopback network and a cgroup2 tree of its own. Nothing it does reaches the machine's files,
# network or services, and it all goes when the process is killed.
# Run by unshare --pid --mount --net --cgroup --fork, from inside the cgroup it may use.
# Usage: boot_systemd.sh <empty folder>
set -eu
w=$1
mount --make-rprivate /
mount -t tmpfs -o mode=0700 tmpfs "$w"
mkdir "$w/upper" "$w/work" "$w/root"
r=$w/root
mount -t overlay overlay -o "lowerdir=/,upperdir=$w/upper,workdir=$w/work" "$r"
mount -t proc proc "$r/proc"
mount --rbind /sys "$r/sys"
for m in $(findmnt -R -l -n -o TARGET "$r/sys/fs/cgroup" | sort -r); do umount "$m"; done
mount -t cgroup2 cgroup2 "$r/sys/fs/cgroup"
mount -o remount,bind,ro "$r/sys"
mount -t tmpfs -o mode=0755 tmpfs "$r/dev"
for d in null zero full random urandom tty; do
    touch "$r/dev/$d"
    mount --bind "/dev/$d" "$r/dev/$d"
done
mkdir "$r/dev/shm" "$r/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$r/dev/pts"
ln -s pts/ptmx "$r/dev/ptmx"
ln -s /proc/self/fd "$r/dev/fd"
for n in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${n%%:*}" "$r/dev/${n#*:}"; done
mount -t tmpfs -o mode=0755 tmpfs "$r/run"
ip link set lo up
# A target that wants nothing: only what a test starts runs.
mkdir -p "$r/etc/systemd/system"
printf '[Unit]\nDescription=Nothing but what is asked for\n' >"$r/etc/systemd/system/kes-test.target"
cd "$r"
mkdir -p .old-root
pivot_root . .old-root
umount -l /.old-root
# Shared inside the box (it is cut off from the machine's mounts above): systemd hands a unit its
# credentials by propagating a mount under /run.
mount --make-rshared /
exec env -i container=kes-test PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    /lib/systemd/systemd --unit=kes-test.target
