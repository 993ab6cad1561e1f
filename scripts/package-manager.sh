# The Debian package manager as the set-up scripts use it, sourced by them: apt-get install
# waits up to 5 minutes for the package manager's lock when another program holds it (an
# update running in the background, another install), and says so once, instead of failing.

# How long apt-get waits for the lock, in seconds.
package_lock_wait_s=300

# Whether another program holds (or waits for) the lock of dpkg or of its front end. dpkg and
# apt take them with fcntl locks, which `flock -n` does not see (nor does apt see a flock);
# /proc/locks lists them by the file's inode, and any user may read it.
package_manager_busy() {
  [ -r /proc/locks ] || return 1
  local lock inode
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock; do
    inode=$(stat -c %i "$lock" 2>/dev/null) || continue
    awk -v inode="$inode" '$0 !~ / FLOCK / {
                             for (i = 1; i <= NF; i++) if ($i ~ ("^[0-9a-f]+:[0-9a-f]+:" inode "$")) found = 1
                           }
                           END { exit !found }' /proc/locks && return 0
  done
  return 1
}

# What every apt-get install is given: the wait for the lock.
package_lock_option=(-o DPkg::Lock::Timeout="$package_lock_wait_s")

# Before an apt-get install: the line WAITING on stderr, once a run, when the lock is held.
say_if_package_manager_busy() {
  if [ -z "${package_wait_said:-}" ] && package_manager_busy; then
    echo "$1" >&2
    package_wait_said=1
  fi
}
