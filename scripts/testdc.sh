#!/usr/bin/env bash
# A throw-away Samba Active Directory domain controller for the tests and the demo.
#
#   testdc.sh start        provision a fresh domain and start it (reuses a running one;
#                          a kept folder's domain is started again, never re-provisioned)
#   testdc.sh keep         mark the folder's domain as kept across stops (benchmark data)
#   testdc.sh seed         add the demo organisational units, users and groups
#   testdc.sh stop         stop the controller and remove its network namespace
#   testdc.sh halt         stop samba only, keeping the namespace and the domain
#   testdc.sh resume       start samba again on the domain that halt or keep kept
#   testdc.sh status       exit 0 when the controller answers
#   testdc.sh exec CMD...  run CMD as a client of the controller, inside its namespace,
#                          with the variables of the environment file exported
#   testdc.sh env          print the path of the environment file
#
# The controller lives in its own network namespace with a private hosts and
# resolv.conf, so neither it nor its clients send a packet anywhere else.
# TESTDC_DIR chooses the state folder; each folder gets its own namespace, so
# several controllers can run side by side.
set -euo pipefail

export PATH=/usr/sbin:/usr/bin:/sbin:/bin:$PATH

STATE=${TESTDC_DIR:-${TMPDIR:-/tmp}/quarn-testdc}
STATE=$(realpath -m "$STATE")
NS=qdc-$(printf %s "$STATE" | md5sum | cut -c1-10)
ADDR=127.0.0.10
REALM=QUARN.TEST
DOMAIN=quarn.test
NETBIOS=QUARN
HOST=dc1
FQDN=$HOST.$DOMAIN
BASE_DN=DC=quarn,DC=test
ENV_FILE=$STATE/testdc.env
KEEP_MARK=$STATE/kept
SMB_CONF=$STATE/etc/smb.conf
LOG=$STATE/samba.log

die() { echo "testdc: $*" >&2; exit 1; }
in_ns() { ip netns exec "$NS" "$@"; }
ns_exists() { ip netns list 2>/dev/null | grep -qw "^$NS"; }

log_tail() {
  echo "---- last lines of $LOG ----" >&2
  tail -n 40 "$LOG" 2>/dev/null >&2 || true
}

alive() { # pid: true when the process runs and is no zombie
  local stat
  stat=$(ps -o stat= -p "$1" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$stat" ] && [[ $stat != Z* ]]
}

master_pid() { cat "$STATE/run/samba.pid" 2>/dev/null || true; }

answers() {
  ns_exists || return 1
  in_ns timeout 5 ldapsearch -x -LLL -H "ldap://$ADDR" -b '' -s base defaultNamingContext \
    >/dev/null 2>&1
}

make_namespace() {
  ns_exists || ip netns add "$NS"
  ip -n "$NS" link set lo up
  ip -n "$NS" addr add "$ADDR/8" dev lo 2>/dev/null || true
  mkdir -p "/etc/netns/$NS"
  { cat /etc/hosts; echo "$ADDR $FQDN $HOST"; } >"/etc/netns/$NS/hosts"
  printf 'nameserver %s\nsearch %s\n' "$ADDR" "$DOMAIN" >"/etc/netns/$NS/resolv.conf"
}

live_ns_pids() {
  local pid
  for pid in $(ip netns pids "$NS" 2>/dev/null); do
    alive "$pid" && echo "$pid"
  done
  return 0
}

remove_namespace() {
  if ns_exists; then
    local sig i pids
    for sig in TERM KILL; do
      for i in $(seq 1 20); do
        pids=$(live_ns_pids)
        [ -z "$pids" ] && break 2
        # A process may end between the listing and the signal.
        if [ "$i" -eq 1 ]; then kill "-$sig" $pids 2>/dev/null || true; fi
        sleep 0.25
      done
    done
    ip netns del "$NS" 2>/dev/null || true
  fi
  rm -rf "/etc/netns/$NS"
}

write_client_files() {
  cat >"$STATE/krb5.conf" <<KRB
[libdefaults]
    default_realm = $REALM
    dns_lookup_realm = false
    dns_lookup_kdc = false
    rdns = false
    dns_canonicalize_hostname = false
[realms]
    $REALM = {
        kdc = $ADDR
        admin_server = $ADDR
    }
[domain_realm]
    .$DOMAIN = $REALM
    $DOMAIN = $REALM
KRB
  umask 077
  cat >"$ENV_FILE" <<ENV
QUARN_DC_HOST=$FQDN
QUARN_DC_ADDR=$ADDR
QUARN_DC_PORT=389
QUARN_DC_TLS_PORT=636
QUARN_DC_DOMAIN=$DOMAIN
QUARN_DC_REALM=$REALM
QUARN_DC_NETBIOS=$NETBIOS
QUARN_DC_BASE_DN=$BASE_DN
QUARN_DC_ADMIN=Administrator
QUARN_DC_ADMIN_DN=CN=Administrator,CN=Users,$BASE_DN
QUARN_DC_PASSWORD=$PASSWORD
QUARN_DC_CA=$STATE/private/tls/ca.pem
QUARN_DC_STATE=$STATE
KRB5_CONFIG=$STATE/krb5.conf
KRB5CCNAME=FILE:$STATE/krb5cc
LDAPTLS_CACERT=$STATE/private/tls/ca.pem
ENV
}

provision() {
  rm -rf "$STATE"
  mkdir -p "$STATE"
  # Upper, lower and digits: the default password policy asks for complexity.
  PASSWORD="Qc7-$(openssl rand -hex 12)X"
  in_ns samba-tool domain provision -s /dev/null --targetdir="$STATE" \
    --realm=$REALM --domain=$NETBIOS --server-role=dc --dns-backend=SAMBA_INTERNAL \
    --host-name=$HOST --host-ip=$ADDR --adminpass="$PASSWORD" \
    --option="interfaces=$ADDR/8" --option="bind interfaces only=yes" \
    --option="dns forwarder=" >"$STATE/provision.log" 2>&1 ||
    { tail -n 30 "$STATE/provision.log" >&2; die "provisioning failed"; }
  mkdir -p "$STATE/run" "$STATE/ncalrpc" "$STATE/winbindd"
  install -d -m 0750 "$STATE/ntp_signd"
  cat >>"$SMB_CONF" <<CONF

[global]
    ldap server require strong auth = no
    server services = -nbt -wrepl -dnsupdate
    pid directory = $STATE/run
    ncalrpc dir = $STATE/ncalrpc
    winbindd socket directory = $STATE/winbindd
    ntp signd socket directory = $STATE/ntp_signd
    log file = $LOG
    max log size = 0
    # Tests extend the schema with attributes the default one lacks (LAPS).
    dsdb:schema update allowed = true
CONF
  in_ns samba_spnupdate -s "$SMB_CONF" >>"$STATE/provision.log" 2>&1 || true
  in_ns samba-tool spn add "ldap/$ADDR" "$HOST\$" -s "$SMB_CONF" >>"$STATE/provision.log" 2>&1 || true
  write_client_files
}

start() {
  if answers; then
    echo "testdc: already running ($ENV_FILE)"
    return 0
  fi
  command -v samba >/dev/null || die "samba is not installed: run scripts/install-deps.sh"
  if [ -f "$KEEP_MARK" ] && [ -f "$SMB_CONF" ] && [ -f "$ENV_FILE" ]; then
    resume_samba
    echo "testdc: running the kept domain in namespace $NS ($ENV_FILE)"
    return 0
  fi
  remove_namespace
  make_namespace
  provision
  in_ns samba -D -s "$SMB_CONF" --maximum-runtime=7200 || { log_tail; die "samba did not start"; }
  local i
  for i in $(seq 1 120); do
    if answers; then
      echo "testdc: running in namespace $NS ($ENV_FILE)"
      return 0
    fi
    if grep -q NT_STATUS_ADDRESS_ALREADY_ASSOCIATED "$LOG" 2>/dev/null; then
      log_tail; stop_controller; die "a port is already in use"
    fi
    local pid
    pid=$(master_pid)
    if [ "$i" -gt 10 ] && { [ -z "$pid" ] || ! alive "$pid"; }; then
      log_tail; stop_controller; die "samba exited"
    fi
    sleep 0.5
  done
  log_tail
  stop_controller
  die "the controller did not answer within 60 s"
}

# Its workers share the master's process group: halted means none of them
# is left either, so that no connection opened before is still served.
halt_samba() {
  local pid i
  pid=$(master_pid)
  [ -n "$pid" ] && alive "$pid" || return 0
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 1 40); do pgrep -g "$pid" >/dev/null || return 0; sleep 0.25; done
  die "samba did not stop"
}

resume_samba() {
  answers && return 0
  [ -f "$SMB_CONF" ] || die "no domain to resume: run start"
  # A kept domain outlives its namespace, which stop removes.
  ns_exists || make_namespace
  in_ns samba -D -s "$SMB_CONF" --maximum-runtime=7200 || { log_tail; die "samba did not start"; }
  local i
  for i in $(seq 1 120); do answers && return 0; sleep 0.5; done
  log_tail
  die "the controller did not answer within 60 s"
}

stop_controller() {
  local pid i
  pid=$(master_pid)
  if [ -n "$pid" ] && alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 1 40); do alive "$pid" || break; sleep 0.25; done
  fi
  remove_namespace
}

seed() {
  answers || die "the controller is not running"
  # shellcheck disable=SC1090
  . "$ENV_FILE"
  local ou="OU=Demo,$BASE_DN" ldif=""
  ldif+="dn: $ou
objectClass: organizationalUnit
description: Demonstration objects

"
  local sub
  for sub in Sales Engineering Finance; do
    ldif+="dn: OU=$sub,$ou
objectClass: organizationalUnit
description: $sub department

dn: CN=$sub Team,OU=$sub,$ou
objectClass: group
sAMAccountName: ${sub}Team
description: Everyone in $sub

"
  done
  local user first last dept
  for user in "Ada Lovelace Engineering" "Alan Turing Engineering" "Grace Hopper Engineering" \
    "Mary Jackson Sales" "John Smith Sales" "Emmy Noether Finance"; do
    read -r first last dept <<<"$user"
    ldif+="dn: CN=$first $last,OU=$dept,$ou
objectClass: user
givenName: $first
sn: $last
displayName: $first $last
sAMAccountName: ${first,,}.${last,,}
userPrincipalName: ${first,,}.${last,,}@$DOMAIN
title: $dept staff
mail: ${first,,}.${last,,}@$DOMAIN

"
  done
  ldif+="dn: CN=Printer Vendor,OU=Demo,$BASE_DN
objectClass: contact
givenName: Printer
sn: Vendor
description: External support contact
"
  printf '%s' "$ldif" | in_ns ldapadd -x -c -H "ldap://$ADDR" -D "$QUARN_DC_ADMIN_DN" \
    -y <(printf '%s' "$QUARN_DC_PASSWORD") >/dev/null 2>"$STATE/seed.log" ||
    grep -qv 'Already exists' "$STATE/seed.log" || true
  for user in "Ada Lovelace Engineering" "Alan Turing Engineering" "Grace Hopper Engineering"; do
    read -r first last dept <<<"$user"
    printf 'dn: CN=%s Team,OU=%s,%s\nchangetype: modify\nadd: member\nmember: CN=%s %s,OU=%s,%s\n' \
      "$dept" "$dept" "$ou" "$first" "$last" "$dept" "$ou" |
      in_ns ldapmodify -x -c -H "ldap://$ADDR" -D "$QUARN_DC_ADMIN_DN" \
        -y <(printf '%s' "$QUARN_DC_PASSWORD") >/dev/null 2>>"$STATE/seed.log" || true
  done
  echo "testdc: seeded $ou"
}

run_exec() {
  [ -f "$ENV_FILE" ] || die "no environment file: start the controller first"
  ns_exists || die "the controller's namespace is gone: start it again"
  set -a
  # shellcheck disable=SC1090
  . "$ENV_FILE"
  set +a
  exec ip netns exec "$NS" "$@"
}

case "${1:-}" in
  start) start ;;
  seed) seed ;;
  stop) stop_controller; echo "testdc: stopped" ;;
  keep) [ -f "$SMB_CONF" ] || die "no domain to keep: run start"; touch "$KEEP_MARK" ;;
  halt) halt_samba ;;
  resume) resume_samba ;;
  status) answers && echo "testdc: running ($ENV_FILE)" || { echo "testdc: not running"; exit 1; } ;;
  exec) shift; [ $# -gt 0 ] || die "exec needs a command"; run_exec "$@" ;;
  env) echo "$ENV_FILE" ;;
  *) echo "usage: $0 start|seed|keep|stop|halt|resume|status|exec CMD...|env" >&2; exit 2 ;;
esac
