#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libwxgtk3.2-dev
      python3 python3-pyftpdlib vsftpd curl xvfb xauth
      xdg-utils  # xdg-open: opening a file or the user guide with the desktop's program
      fonts-liberation  # Arial- and Times-metric faces for the copier's window
      adwaita-icon-theme  # the desktop icons the windows use where one fits
      libx11-dev  # window tests read the screen for their screenshots
      libssl-dev  # TLS of the connections (OpenSSL 3)
      openssl python3-openssl  # TLS tests: certificates made at test time, pyftpdlib's TLS handler
      librsvg2-bin  # rsvg-convert draws the desktop icon's PNG sizes from its SVG
      python3-markdown  # the user guide's HTML page from docs/user-guide.md
      desktop-file-utils  # desktop-file-validate checks the installed desktop entry
      dpkg-dev  # dpkg-shlibdeps: the Debian package's library dependencies
      xdotool  # the journeys drive the real program with keyboard and mouse events
      openbox  # ... and one of them runs it under a window manager, as on a desktop
      xsel  # ... and read the text it offers as the X selection
      lftp ncftp  # benchmarks only: peers whose speed is measured beside ours, never linked
      # The libraries of ProFTPD, the test server unpacked below.
      libhiredis0.14 libmemcached11 libmemcachedutil2 libpcre2-posix3 libidn2-0 libacl1 libcap2)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}" </dev/null
fi

# ProFTPD (GPL; a test server only, never linked or shipped): the MLSD tests
# need a server that lists symbolic links as links. Debian's proftpd-core
# conflicts with vsftpd (both provide ftp-server), so its package is not
# installed but unpacked into PROFTPD_DIR: no system service, no debconf
# question, no daemon on port 21; the tests run the binary in the
# foreground on a private configuration and port (tests/servers/).
PROFTPD_DIR=${BRISENDAL_PROFTPD_DIR:-/opt/brisendal/proftpd}
if ! "$PROFTPD_DIR/usr/sbin/proftpd" -v >/dev/null 2>&1; then
  echo "Unpacking proftpd-core into $PROFTPD_DIR"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"
  # apt's download user must be able to write the folder.
  chown _apt "$tmp" 2>/dev/null || true
  if ! (cd "$tmp" && apt-get download -q proftpd-core); then
    $SUDO apt-get update -q
    (cd "$tmp" && apt-get download -q proftpd-core)
  fi
  $SUDO rm -rf "$PROFTPD_DIR"
  $SUDO mkdir -p "$PROFTPD_DIR"
  $SUDO dpkg-deb -x "$tmp"/proftpd-core_*.deb "$PROFTPD_DIR"
  "$PROFTPD_DIR/usr/sbin/proftpd" -v
fi
