#!/usr/bin/env bash
# Runs a command in a private network and mount namespace in which the two dictionaries'
# real host names lead to the local fake dictionaries, as far as the command can tell:
#   - /etc/hosts (bind-mounted) maps both host names to 127.0.0.1, and the loopback is up;
#   - the system CA store (a bind-mounted copy of /etc/ssl/certs, its ca-certificates.crt
#     and its hashed links) trusts a test CA made here with openssl, besides the usual roots;
#   - velmora-fake-dictionaries listens on 127.0.0.1:443 with a certificate for both host
#     names signed by that CA, logging handshakes and requests.
# Nothing outside the namespace changes; every key lives in a temporary folder that is
# removed at the end.
#
# Usage: with_fake_dictionaries.sh FAKE_DICTIONARIES_EXECUTABLE COMMAND [ARGUMENTS...]
#        with_fake_dictionaries.sh --check   (prints why the namespace cannot be made, and fails)
#
# The command finds in $VELMORA_FAKE_WORLD:
#   fake.log                  the fake's log ("handshake SNI", "request HOST METHOD TARGET")
#   ca.pem                    the test CA, in the store
#   wrong-host.pem/.key       signed by the test CA, for another host name
#   foreign-ca.pem            a CA that is not in the store
#   foreign.pem/.key          signed by foreign-ca.pem, for both host names
# and the two host names in $VELMORA_FAKE_HOSTS (space-separated).
#
# Exit status: the command's. When the namespace cannot be made (not root, no unshare or
# ip, namespaces refused), one line "SKIP: reason" and status 77; with CI=true, "FAIL: ..."
# and status 1 instead, so that a green CI run always includes what needs the namespace.
set -uo pipefail

cannot() {
  if [[ "${CI:-}" == true ]]; then
    echo "FAIL: $1 (CI=true: tests that need the namespace must run)" >&2
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

die() {
  echo "with_fake_dictionaries: $1" >&2
  exit 1
}

if [[ "${1:-}" == --inside ]]; then
  # ---- inside the new namespaces ------------------------------------------------------
  work=$2 fake=$3
  shift 3
  mount --make-rprivate / || die "cannot make the mounts private"
  ip link set lo up || die "cannot bring the loopback up"

  read -r -a hosts <"$work/hosts.list"
  {
    echo "127.0.0.1 localhost"
    echo "127.0.0.1 ${hosts[*]}"
    echo "::1 localhost ip6-localhost ip6-loopback"
  } >"$work/hosts"
  mount --bind "$work/hosts" /etc/hosts || die "cannot bind-mount /etc/hosts"

  cp -a /etc/ssl/certs "$work/certs" || die "cannot copy /etc/ssl/certs"
  cp "$work/ca.pem" "$work/certs/velmora-test-ca.pem"
  cat "$work/ca.pem" >>"$work/certs/ca-certificates.crt"
  hash=$(openssl x509 -hash -noout -in "$work/ca.pem") || die "cannot hash the test CA"
  n=0
  while [[ -e "$work/certs/$hash.$n" ]]; do n=$((n + 1)); done
  ln -s velmora-test-ca.pem "$work/certs/$hash.$n"
  mount --bind "$work/certs" /etc/ssl/certs || die "cannot bind-mount /etc/ssl/certs"

  "$fake" --port 443 --cert "$work/server.pem" --key "$work/server.key" --log "$work/fake.log" \
    >"$work/fake.out" 2>"$work/fake.err" &
  fake_pid=$!
  for _ in $(seq 200); do
    grep -q '^listening on' "$work/fake.out" 2>/dev/null && break
    kill -0 "$fake_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -q '^listening on' "$work/fake.out" 2>/dev/null; then
    cat "$work/fake.err" >&2
    kill "$fake_pid" 2>/dev/null
    die "the fake dictionaries did not start"
  fi

  export VELMORA_FAKE_WORLD=$work VELMORA_FAKE_HOSTS="${hosts[*]}"
  "$@"
  status=$?
  kill "$fake_pid" 2>/dev/null
  wait "$fake_pid" 2>/dev/null
  exit "$status"
fi

# ---- outside: check, make the certificates, enter the namespaces ---------------------------

# Prints why the namespaces cannot be made here, and succeeds; fails when they can.
namespace_problem() {
  local error
  if ((EUID != 0)); then
    echo "making a network namespace needs root"
  elif ! command -v unshare >/dev/null; then
    echo "unshare (util-linux) is not installed"
  elif ! command -v ip >/dev/null; then
    echo "ip (iproute2) is not installed"
  elif ! command -v openssl >/dev/null; then
    echo "openssl is not installed"
  elif ! error=$(unshare --net --mount true 2>&1); then
    echo "unshare --net --mount was refused: $error"
  else
    return 1
  fi
}

if [[ "${1:-}" == --check ]]; then
  ! namespace_problem
  exit
fi

(($# >= 2)) || die "usage: with_fake_dictionaries.sh FAKE_DICTIONARIES_EXECUTABLE COMMAND [ARGUMENTS...]"
fake=$1
shift
[[ -x "$fake" ]] || die "$fake is not an executable (build velmora-fake-dictionaries)"

if problem=$(namespace_problem); then
  cannot "$problem"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fake-world.XXXXXX") || die "cannot make a temporary folder"
trap 'rm -rf "$work"' EXIT

hosts=$("$fake" --print-hosts) || die "$fake --print-hosts failed"
echo "$hosts" >"$work/hosts.list"
read -r -a host_array <<<"$hosts"
san=$(printf 'DNS:%s,' "${host_array[@]}")
san=${san%,}

make_pki() {
  set -e
  cd "$work"
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -noenc)
  local ca_ext=(-addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
  local leaf_ext="basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth"
  openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Velmora Test CA" "${ca_ext[@]}"
  openssl req -x509 "${ec[@]}" -keyout foreign-ca.key -out foreign-ca.pem -days 2 \
    -subj "/CN=Velmora Foreign CA" "${ca_ext[@]}"
  leaf() {  # NAME CA SUBJECT_ALT_NAMES
    openssl req "${ec[@]}" -keyout "$1.key" -out "$1.csr" -subj "/CN=$1"
    printf '%s\nsubjectAltName=%s\n' "$leaf_ext" "$3" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1.pem" -days 2 \
      -extfile "$1.ext"
  }
  leaf server ca "$san"
  leaf wrong-host ca "DNS:wrong-host.invalid"
  leaf foreign foreign-ca "$san"
  rm -f ca.key foreign-ca.key ./*.csr ./*.ext ./*.srl
}
(make_pki) >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log" >&2; die "openssl failed"; }

unshare --net --mount -- bash "${BASH_SOURCE[0]}" --inside "$work" "$fake" "$@"
