#!/usr/bin/env bash
# Prepares the controller of the search benchmark: a state folder kept
# between runs (BENCH_DC_DIR, default /var/tmp/quarn-bench-dc) whose domain
# holds OU=bench20k with 20,000 contacts. Creating them takes minutes, so
# it is done once: the folder is marked kept, and later runs only start its
# controller again (scripts/testdc.sh stop leaves a kept folder in place).
#
#   scripts/bench-search-data.sh           start the controller, create the data when missing
#   scripts/bench-search-data.sh run BIN   then run the benchmark BIN inside its namespace
#   scripts/bench-search-data.sh stop      stop the controller, keeping its folder and data
set -euo pipefail
cd "$(dirname "$0")/.."
export TESTDC_DIR=${BENCH_DC_DIR:-/var/tmp/quarn-bench-dc}
COUNT=20000

if [ "${1:-}" = stop ]; then exec scripts/testdc.sh stop; fi
scripts/testdc.sh start >/dev/null
scripts/testdc.sh keep
ENV_FILE=$(scripts/testdc.sh env)
# shellcheck disable=SC1090
. "$ENV_FILE"
OU="OU=bench20k,$QUARN_DC_BASE_DN"

in_dc() { scripts/testdc.sh exec "$@"; }
# The administrator's options, expanded inside the controller's namespace.
ADMIN='-x -H "ldap://$QUARN_DC_HOST" -D "$QUARN_DC_ADMIN_DN" -w "$QUARN_DC_PASSWORD"'

have=$(in_dc sh -c "ldapsearch $ADMIN -LLL -E pr=1000/noprompt -b '$OU' -s one '(objectClass=contact)' 1.1 2>/dev/null | grep -c '^dn:'" || true)
if [ "${have:-0}" -lt "$COUNT" ]; then
  echo "bench-search-data: creating $COUNT contacts in $OU (once; this takes minutes)" >&2
  {
    printf 'dn: %s\nobjectClass: organizationalUnit\n\n' "$OU"
    for i in $(seq 1 "$COUNT"); do
      printf 'dn: CN=contact%05d,%s\nobjectClass: contact\ndescription: benchmark contact %d\n\n' "$i" "$OU" "$i"
    done
  } | in_dc sh -c "ldapadd -c $ADMIN >/dev/null 2>&1" || true
fi

if [ "${1:-}" = run ]; then
  shift
  in_dc env QUARN_BENCH_BASE="$OU" "$@"
fi
