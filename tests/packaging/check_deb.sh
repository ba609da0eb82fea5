#!/usr/bin/env bash
# Makes the Debian package from the build tree (`cpack -G DEB`), reads its control fields and
# contents, unpacks it, checks that the unpacked program finds every library it needs, and
# runs lintian on it.
# Usage: check_deb.sh CPACK CPACK_CONFIG VERSION SCRATCH EXPECTED_LIST APP_ID BINDIR DATADIR
set -euo pipefail
cpack=$1 config=$2 version=$3 scratch=$4 expected=$5 app_id=$6 bindir=$7 datadir=$8
source "$(dirname "${BASH_SOURCE[0]}")/installed_tree.sh"
need_tools dpkg dpkg-deb dpkg-shlibdeps lintian ldd file nm

rm -rf "$scratch"
mkdir -p "$scratch"
arch=$(dpkg --print-architecture)
"$cpack" --config "$config" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$scratch/velmora-declension_${version}_${arch}.deb
[[ -f $deb ]] || { ls -l "$scratch"; fail "no $(basename "$deb")"; }
echo "package: $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
dpkg-deb --field "$deb" | sed 's/^/  /'
[[ $(field Package) == velmora-declension ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == education ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
description=$(field Description)
(($(wc -l <<<"$description") >= 3)) || fail "the Description has no long description"
# dpkg-shlibdeps found the libraries the program links, with their versions.
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# hunspell-uk is named by hand: the lemma analyser reads its files at run time, in place,
# without Hunspell's library; so is qt6-translations-l10n, whose qtbase_ja Qt loads at start.
for name in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libicu72 qt6-qpa-plugins \
  qt6-translations-l10n hunspell-uk; do
  grep -qxF "$name" <<<"$depends_names" || fail "Depends lacks $name: $depends"
done
grep -q '^libhunspell' <<<"$depends_names" && fail "Depends names Hunspell's library, which the program does not link: $depends"

# The contents: the expected files under /usr, and nothing else but their folders.
dpkg-deb --contents "$deb" >"$scratch/contents.txt"
echo "contents:"
sed 's/^/  /' "$scratch/contents.txt"
awk '$1 !~ /^d/ { print $NF }' "$scratch/contents.txt" | sed 's|^\./usr/||' | LC_ALL=C sort \
  | diff -u "$expected" - || fail "the package's files differ from the expected list"
awk '{ print $2 }' "$scratch/contents.txt" | grep -qvx 'root/root' && fail "files not owned by root/root"

# Unpacked, the program finds every library it needs.
dpkg-deb --extract "$deb" "$scratch/root"
check_installed_tree "$scratch/root/usr" "$expected" "$app_id" "$bindir" "$datadir" >/dev/null
program=$scratch/root/usr/$bindir/velmora-declension
file -b "$program" | grep -q ', stripped' || fail "the packaged program is not stripped: $(file -b "$program")"
ldd "$program" >"$scratch/ldd.txt"
grep -q 'libQt6Widgets\.so' "$scratch/ldd.txt" || { cat "$scratch/ldd.txt"; fail "ldd shows no Qt"; }
if grep -q 'not found' "$scratch/ldd.txt"; then
  cat "$scratch/ldd.txt"
  fail "libraries not found"
fi
echo "ldd: all $(grep -c '=>' "$scratch/ldd.txt") libraries resolve"

# lintian: errors fail the test; the warnings left are listed in the README with their reasons.
echo "lintian:"
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || status=$?
sed 's/^/  /' "$scratch/lintian.txt"
((status == 0)) || fail "lintian reports errors (status $status)"
echo "PASS"
