#!/usr/bin/env bash
# Installs what is missing, builds the console, starts the local demo domain
# controller seeded with a few organisational units, users and groups, and
# opens the console already connected to it with a Kerberos bind (the
# administrator's ticket from kinit, so no password is put on a command line
# or in a file). The console's configuration lives in a private folder that
# goes when the demo ends; the controller stops when the console closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh QuarnConsole
export TESTDC_DIR=${TESTDC_DIR:-${TMPDIR:-/tmp}/quarn-demo-dc}
bash scripts/testdc.sh start
DEMO_HOME=$(mktemp -d "${TMPDIR:-/tmp}/quarn-demo-home.XXXXXX")
trap 'bash scripts/testdc.sh stop; rm -rf "$DEMO_HOME"' EXIT
bash scripts/testdc.sh seed

# A configuration "demo" that binds with the user's own Kerberos ticket and
# connects as soon as the window shows.
mkdir -p "$DEMO_HOME/QuarnConsole"
cat >"$DEMO_HOME/QuarnConsole/config.ini" <<'INI'
[global]
LastConfig=demo
AutoConnect=1
Theme=0

[demo]
TargetHost=dc1.quarn.test
TargetPort=389
Tls=0
AllowUnsafePasswordBind=0
AutoReconnect=1
AutoBind=3
Timeout=5000
UserName=
KerberosDN=quarn.test
KerberosSpn=
KerberosDisableChannelBinding=0
UseCredentials=0
INI

# The ticket goes into the controller's private credential cache; the
# password is read from the controller's environment file inside the
# namespace, never from a command line.
# shellcheck disable=SC2016
bash scripts/testdc.sh exec sh -c \
  'printf "%s\n" "$QUARN_DC_PASSWORD" | kinit "$QUARN_DC_ADMIN@$QUARN_DC_REALM" >/dev/null'
XDG_CONFIG_HOME=$DEMO_HOME bash scripts/testdc.sh exec "${BUILD_DIR:-build}/QuarnConsole" "$@"
