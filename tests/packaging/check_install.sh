#!/usr/bin/env bash
# Installs the build into a scratch prefix (`cmake --install`) and checks the files there.
# Usage: check_install.sh CMAKE BUILD_DIR SCRATCH EXPECTED_LIST APP_ID BINDIR DATADIR
set -euo pipefail
cmake=$1 build=$2 scratch=$3 expected=$4 app_id=$5 bindir=$6 datadir=$7
source "$(dirname "${BASH_SOURCE[0]}")/installed_tree.sh"
need_tools file nm

rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" \
  || { cat "$scratch/install.log"; fail "cmake --install failed"; }
check_installed_tree "$scratch/prefix" "$expected" "$app_id" "$bindir" "$datadir"
echo "PASS"
