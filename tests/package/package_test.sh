#!/usr/bin/env bash
# Builds the Debian packages of a build folder with CPack, unpacks the program's package with dpkg-deb -x
# into a temporary root and runs its programs from there: as a user of an installed copy would, with no
# settings file, in a home of its own, the window under the offscreen platform.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
central=$(ls "$work"/pkg/corvana-central_"$version"*_*.deb)
demo=$(ls "$work"/pkg/corvana-central-demo_"$version"*_*.deb)

# What each package holds.
dpkg-deb -c "$central" | awk '{print $6}' | sed 's#^\./#/#' >"$work/central.txt"
for f in /usr/bin/CorvanaCentral /usr/bin/corvana /usr/bin/AtualizacaoDiaria /usr/bin/CorvanaAtualizador \
  /usr/share/man/man1/corvana.1.gz /usr/share/man/man1/AtualizacaoDiaria.1.gz \
  /usr/share/applications/corvana-central.desktop /usr/share/icons/hicolor/scalable/apps/corvana-central.svg \
  /usr/share/bash-completion/completions/corvana /lib/systemd/system/corvana-diaria.service \
  /lib/systemd/system/corvana-diaria.timer /usr/share/doc/corvana-central/examples/CorvanaCentral.INI; do
  grep -qxF "$f" "$work/central.txt" || fail "$f falta no pacote"
done
! grep -E 'corvana-erp|corvana-kitsim' "$work/central.txt" || fail "os substitutos do demo no pacote principal"
dpkg-deb -c "$demo" >"$work/demo.txt"
grep -q './usr/bin/corvana-kitsim$' "$work/demo.txt" || fail "corvana-kitsim falta no pacote do demo"
depends=$(dpkg-deb -f "$central" Depends)
for d in libfbclient2 libcurl libqt6widgets6; do
  [[ $depends == *"$d"* ]] || fail "sem a dependência $d: $depends"
done
# The timer is installed, not enabled: no link under /etc and no script that enables it.
! grep -q '^/etc/systemd' "$work/central.txt" || fail "timer habilitado"
dpkg-deb -I "$central" postinst >"$work/postinst"
! grep -q 'systemctl' "$work/postinst" || fail "postinst habilita o timer"

root=$work/root
dpkg-deb -x "$central" "$root"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
touch "$work/marker"

[ "$("$root/usr/bin/corvana" --version)" = "corvana $version" ] || fail "corvana --version"
"$root/usr/bin/corvana" status --help >"$work/help.txt" || fail "corvana status --help"
grep -q '^uso: corvana status \[--ftp\] \[--formato texto|json|csv\]' "$work/help.txt" || fail "ajuda do status"
"$root/usr/bin/AtualizacaoDiaria" --version | grep -qx "AtualizacaoDiaria $version" || fail "AtualizacaoDiaria --version"
set +e
"$root/usr/bin/corvana" status --formatos json 2>"$work/err.txt"
[ $? -eq 2 ] || fail "opção errada: status de saída"
set -e
grep -q 'opção desconhecida: --formatos' "$work/err.txt" || fail "opção errada: mensagem"
# The manual page as man shows it.
LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$root/usr/share/man/man1/corvana.1.gz" 2>&1 | grep -q 'daily-update' || fail "man corvana"

# The window, offscreen: it starts (no settings file: it asks for the database), stays up, and ends on
# SIGTERM with its line.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/CorvanaCentral" >"$work/gui.txt" 2>&1 &
gui=$!
sleep 3
kill -0 "$gui" 2>/dev/null || { cat "$work/gui.txt"; fail "a janela terminou sozinha"; }
kill -TERM "$gui"
set +e
wait "$gui"
status=$?
set -e
[ "$status" -eq 1 ] || { cat "$work/gui.txt"; fail "a janela terminou com $status"; }
grep -q 'CorvanaCentral: interrompido (SIGTERM)' "$work/gui.txt" || { cat "$work/gui.txt"; fail "linha do SIGTERM"; }

# Nothing was written into the installed tree.
changed=$(find "$root" -newer "$work/marker" | head)
[ -z "$changed" ] || fail "gravado na pasta de instalação: $changed"
echo "pacote ok: $(basename "$central") $(basename "$demo")"
