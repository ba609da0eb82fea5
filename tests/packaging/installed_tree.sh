# Checks on an installed tree, shared by the install test and the package test.
# Source it, then call check_installed_tree ROOT EXPECTED_LIST APP_ID BINDIR DATADIR.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# ROOT: the installation prefix as seen on disk. EXPECTED_LIST: one path a line, relative to
# the prefix, sorted. Prints the list of installed files.
check_installed_tree() {
  local root=$1 expected=$2 app_id=$3 bindir=$4 datadir=$5
  local program=$root/$bindir/velmora-declension

  local actual
  actual=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
  echo "installed files:"
  sed 's/^/  /' <<<"$actual"
  diff -u "$expected" - <<<"$actual" || fail "the installed files differ from the expected list (above)"

  [[ -x $program ]] || fail "$program is not executable"
  file -b "$program" | grep -q '^ELF .* executable' \
    || fail "$program is not an executable program: $(file -b "$program")"

  local size info
  for size in 48 128 256; do
    info=$(file -b "$root/$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png")
    [[ $info == "PNG image data, $size x $size,"* ]] || fail "the ${size}px icon is: $info"
  done
  info=$(file -b "$root/$datadir/icons/hicolor/scalable/apps/$app_id.svg")
  [[ $info == *"SVG Scalable Vector Graphics image"* ]] || fail "the scalable icon is: $info"

  # One id everywhere: the desktop entry names the icon and the program, the metainfo
  # names itself and the desktop entry by the same id.
  local desktop=$root/$datadir/applications/$app_id.desktop
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
  grep -qx "Exec=velmora-declension" "$desktop" || fail "the desktop entry does not start velmora-declension"
  local metainfo=$root/$datadir/metainfo/$app_id.metainfo.xml
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $app_id.desktop"

  # The program reads no command line, environment variable or configuration file of its own:
  # it imports none of the functions that would read them.
  local readers
  readers=$(nm -D --undefined-only --demangle "$program" \
    | grep -E ' (secure_)?getenv(@|$)|qgetenv|qEnvironmentVariable|QSettings::|QCommandLineParser::|QCoreApplication::arguments\(' \
    || true)
  [[ -z $readers ]] || fail "the program imports readers of its own settings:
$readers"
}
