# Sourced by run.sh and test.sh: installs the Debian packages that the build,
# the program and the tests need, only when some are missing.

TAVLIN_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6
  qt6-image-formats-plugins
  libgl-dev libsqlite3-dev sqlite3
  libblkid-dev dosfstools exfatprogs
  libfreexl-dev libzip-dev libxlsxwriter-dev python3-openpyxl chromium
  libtag1-dev libmediainfo-dev libglib2.0-dev
  libcurl4-gnutls-dev
  vsftpd
  libxml2-utils ffmpeg poppler-utils fonts-dejavu-core fonts-dejavu-extra
  qt6-translations-l10n
  xvfb xauth
  binutils strace
  python3-mutagen
)

# Commands the tests run; scripts/check-deps.sh checks that each comes from a
# listed package.
TAVLIN_TEST_COMMANDS=(xmllint sqlite3 pdfinfo pdftotext vsftpd ffprobe /usr/bin/python3 chromium
  readelf strace mkfs.vfat mkfs.exfat tune.exfat)

tavlin_install_deps() {
  local missing=()
  local p
  for p in "${TAVLIN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq || { echo "apt-get update failed" >&2; return 1; }
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || { echo "Installing ${missing[*]} failed" >&2; return 1; }
}
