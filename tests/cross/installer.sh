#!/usr/bin/env bash
# The installer under wine, silently, for the current user (the default) and with /ALLUSERS: the installed
# dotforge-cli.exe --version, a conversion with the same bytes as the Linux dotforge-cli's, the Start-menu entry and
# the uninstaller's registration; then the silent uninstall takes the install folder, the entry and the registration
# away (NSIS's own copy of the uninstaller in %TEMP% aside). And the portable zip holds the two programs alone.
#
#   installer.sh SETUP_EXE PORTABLE_ZIP LINUX_CLI SAMPLE_BMP PREFIX WORK
setup=$1
portable=$2
linux=$3
sample=$4
PREFIX=$5
WORK=$6
source "$(dirname "$0")/wine_desktop.sh"
export DISPLAY=

rm -rf "$WORK/pictures"
mkdir -p "$WORK/pictures"
cp "$sample" "$WORK/pictures/sample.bmp"
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT

version=$("$linux" --version | awk '{print $2}')
[ "$(basename "$setup")" = "dotforge-setup-$version.exe" ] || fail "the installer is named $(basename "$setup")"
[ "$(basename "$portable")" = "dotforge-$version-windows-x64.zip" ] || fail "the zip is named $(basename "$portable")"

# The zip: the two programs, nothing else, and each the one built.
listing=$(cmake -E tar tf "$portable" | sort | tr '\n' ' ')
[ "$listing" = "dotforge-cli.exe dotforge.exe " ] || fail "the zip holds: $listing"
echo "ok: the portable zip holds the two programs alone"

# A folder of the prefix as this machine names it: the folder a variable of the environment names (%VAR%, as the
# prefix's command shell expands it), then the rest of the path.
unix_path() {
    local variable=${1%%\\*} rest=${1#*\\} base
    base=$(DISPLAY= timeout "$STEP_LIMIT" "$WINE64" cmd /c echo "$variable" 2>/dev/null | tr -d '\r')
    base=$(DISPLAY= timeout "$STEP_LIMIT" "$WINE64" winepath -u "$base" 2>/dev/null | tr -d '\r')
    printf '%s/%s' "${base%/}" "${rest//\\//}"
}

# The registration under a registry root, as the registry tool reads it; empty when there is none.
registration() {
    DISPLAY= timeout "$STEP_LIMIT" "$WINE64" reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dotforge" \
        /v InstallLocation 2>/dev/null | tr -d '\r' | grep InstallLocation || true
}

check_mode() {
    local mode=$1 folder=$2 menu=$3 root=$4 flags=()
    [ "$mode" = all ] && flags=(/ALLUSERS)
    timeout "$STEP_LIMIT" "$WINE64" "$setup" "${flags[@]}" /S || fail "$mode: the setup ended with status $?"
    wait_wine
    local installed
    installed=$(unix_path "$folder")
    [ -f "$installed/dotforge.exe" ] && [ -f "$installed/dotforge-cli.exe" ] ||
        fail "$mode: the programs are not in $folder"
    local said
    said=$(timeout "$STEP_LIMIT" "$WINE64" "$installed/dotforge-cli.exe" --version | tr -d '\r')
    [ "$said" = "dotforge-cli $version" ] || fail "$mode: the installed dotforge-cli says '$said'"
    (cd "$WORK/pictures" && timeout "$STEP_LIMIT" "$WINE64" "$installed/dotforge-cli.exe" -m mono -f c -o windows.c \
        sample.bmp && "$linux" -m mono -f c -o linux.c sample.bmp)
    cmp "$WORK/pictures/windows.c" "$WORK/pictures/linux.c" || fail "$mode: the installed CLI's bytes differ"
    local entry
    entry="$(unix_path "$menu")/Dotforge.lnk"
    [ -f "$entry" ] || fail "$mode: no Start-menu entry $menu\\Dotforge.lnk"
    [ -n "$(registration "$root")" ] || fail "$mode: no uninstaller registration under $root"
    echo "ok: $mode: installed silently into $folder, its CLI converts, the Start-menu entry and the registration"

    # NSIS's uninstaller starts its copy in %TEMP% and returns at once: wine's server tells when it is done.
    timeout "$STEP_LIMIT" "$WINE64" "$installed/uninstall.exe" "${flags[@]}" /S || fail "$mode: the uninstaller failed"
    wait_wine
    [ ! -e "$installed" ] || fail "$mode: the uninstall left $folder: $(ls -A "$installed")"
    [ ! -e "$entry" ] || fail "$mode: the uninstall left the Start-menu entry"
    [ -z "$(registration "$root")" ] || fail "$mode: the uninstall left the registration under $root"
    echo "ok: $mode: uninstalled silently, nothing left"
}

check_mode user '%LOCALAPPDATA%\Programs\Dotforge' '%APPDATA%\Microsoft\Windows\Start Menu\Programs' HKCU
check_mode all '%ProgramFiles%\Dotforge' '%ProgramData%\Microsoft\Windows\Start Menu\Programs' HKLM
