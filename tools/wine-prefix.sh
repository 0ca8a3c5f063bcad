#!/usr/bin/env bash
# Creates (once) the Wine prefix at $QUARN_WINEPREFIX: 64-bit, quiet, with a CJK font that the
# dialogs' face names resolve to, and no crash dialog (a crash prints its backtrace and ends the
# program). Must run inside the display the tests will use.
# With QUARN_WINE_DESKTOP=WxH the prefix runs every program inside one virtual desktop of that
# size: without a window manager, Wine otherwise waits about two seconds whenever a top-level
# window is hidden, which every closing dialog does.
set -euo pipefail
if [ $# -gt 0 ] || [ -z "${QUARN_WINEPREFIX:-}" ]; then
  echo "usage: QUARN_WINEPREFIX=FOLDER tools/wine-prefix.sh   (inside the display the runs will use)" >&2
  exit 2
fi
prefix=$QUARN_WINEPREFIX
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The settings, as the registry file that makes them. The stamp keeps the file's digest: a
# prefix made before a setting changed is brought up to date at its next run.
reg_text() {
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  for face in "宋体" "新宋体" "SimSun" "NSimSun" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft YaHei"; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
  done
  # A program that crashes prints Wine's backtrace and ends at once: with the crash dialog, its
  # window would hold the process (and a test, until its time-out) and show the backtrace to
  # nobody.
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n'
  if [ -n "${QUARN_WINE_DESKTOP:-}" ]; then
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="Default"\r\n'
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"Default"="%s"\r\n' "$QUARN_WINE_DESKTOP"
  fi
}
settings=$(reg_text | sha256sum | cut -d' ' -f1)
stamp=$prefix/.quarn-ready
[ "$(cat "$stamp" 2>/dev/null)" = "$settings" ] && exit 0

mkdir -p "$prefix"
if [ ! -f "$prefix/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi

font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
cp "$font" "$prefix/drive_c/windows/Fonts/"

reg=$(mktemp --suffix=.reg)
reg_text | iconv -f utf-8 -t utf-16 > "$reg"
wine regedit "$reg" >/dev/null 2>&1
wineserver -w
rm -f "$reg"
echo "$settings" > "$stamp"
