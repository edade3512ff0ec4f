#!/bin/sh
# Runs a test in a network namespace of its own, loopback up, set up for one case:
#   datagram  unprivileged ICMP sockets allowed (net.ipv4.ping_group_range)
#   ignore    the host answers no echo (net.ipv4.icmp_echo_ignore_all)
#   noraw     neither ICMP socket: no ping group, CAP_NET_RAW dropped
#   hosts     /etc/hosts is a file of the test's own, named in ZOLT_HOSTS_FILE (a mount
#             namespace of its own too, so the system's file is never touched)
# Needs root; elsewhere it reports a skip (exit 77).
case_name=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: a network namespace of its own needs root"
  exit 77
fi
export ZOLT_NETNS_CASE="$case_name"
exec unshare -n -m sh -c '
  case_name=$1; shift
  ip link set lo up || { echo "skipped: loopback cannot be brought up"; exit 77; }
  case "$case_name" in
    hosts)
      ZOLT_HOSTS_FILE=$(mktemp) || exit 77
      printf "127.0.0.1 localhost\n" > "$ZOLT_HOSTS_FILE"
      mount --bind "$ZOLT_HOSTS_FILE" /etc/hosts || { rm -f "$ZOLT_HOSTS_FILE"; exit 77; }
      export ZOLT_HOSTS_FILE
      "$@"; rc=$?
      umount /etc/hosts; rm -f "$ZOLT_HOSTS_FILE"
      exit $rc ;;
    datagram) sysctl -qw net.ipv4.ping_group_range="0 2147483647" || exit 77 ;;
    ignore) sysctl -qw net.ipv4.icmp_echo_ignore_all=1 || exit 77 ;;
    noraw)
      sysctl -qw net.ipv4.ping_group_range="1 0" || exit 77
      exec setpriv --bounding-set=-net_raw --inh-caps=-net_raw -- "$@" ;;
  esac
  exec "$@"
' sh "$case_name" "$@"
