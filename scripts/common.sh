# Shared steps of ./run and ./test: packages, build, a private PostgreSQL cluster, db/.
set -euo pipefail

ZV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZV_PGBIN=/usr/lib/postgresql/15/bin
ZV_OWNER=zelvar

ZV_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev libgl-dev
  libgtest-dev libbenchmark-dev
  libpq-dev libssl-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev libquazip1-qt6-dev
  postgresql-15 postgresql-contrib postgresql-15-orafce
  xvfb poppler-utils zbar-tools libxlsxwriter-dev
  adwaita-icon-theme qt6-translations-l10n
  python3-pyftpdlib
)

# ccache shares objects between checkouts in different folders, and keeps objects built
# with the precompiled headers.
export CCACHE_BASEDIR="$ZV_ROOT"
# Debug info names the build folder; without this, ccache keys every object on that folder too and
# checkouts in other folders never share an object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

zv_log() { echo "[tarvix] $*" >&2; }

zv_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else "$@"; fi
}

zv_install_packages() {
  local missing=()
  for p in "${ZV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    zv_log "installing: ${missing[*]}"
    zv_as_root apt-get update -qq
    zv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# zv_build [targets...]: configures (once) and builds the given targets, or everything.
# ZV_BUILD_DIR picks the folder, ZV_BUILD_TYPE the build type and ZV_CMAKE_ARGS adds configuration
# options (a new folder only).
zv_build() {
  local dir="${ZV_BUILD_DIR:-$ZV_ROOT/build}"
  if [ ! -f "$dir/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$ZV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZV_BUILD_TYPE:-Release}" ${ZV_CMAKE_ARGS:-} >/dev/null
  fi
  # A header added since the last build (a pull, a rebase) is not always seen by AUTOMOC's
  # incremental run: make it scan again when the set of headers changed.
  local headers
  headers="$(cd "$ZV_ROOT" && find src tests -name '*.h' | sort | md5sum | cut -c1-32)"
  if [ "$(cat "$dir/.zv_headers" 2>/dev/null)" != "$headers" ]; then
    find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
    echo "$headers" > "$dir/.zv_headers"
  fi
  local alvos=()
  for t in "$@"; do alvos+=(--target "$t"); done
  cmake --build "$dir" -j "$(nproc)" "${alvos[@]}"
}

# PostgreSQL refuses to run as root: as root its tools run as the postgres user.
zv_pg() {
  # The postgres user's tools start in a folder that user may enter (the clone may sit in a
  # 0700 folder such as root's home).
  if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

ZV_PGSUPER=postgres
[ "$(id -u)" = 0 ] || ZV_PGSUPER="$(id -un)"

# zv_cluster DIR PORT: makes (once) and starts a cluster in DIR listening on 127.0.0.1:PORT
# and on a socket in DIR/sock.
zv_cluster() {
  local dir="$1" port="$2"
  if [ ! -f "$dir/PG_VERSION" ]; then
    mkdir -p "$dir"
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir"
    chmod 700 "$dir"
    zv_pg "$ZV_PGBIN/initdb" -D "$dir" -U "$ZV_PGSUPER" -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >/dev/null
    zv_pg mkdir -p "$dir/sock"
    cat <<CONF | zv_pg tee -a "$dir/postgresql.conf" >/dev/null
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/sock'
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 128MB
password_encryption = 'scram-sha-256'
CONF
  fi
  if zv_pg "$ZV_PGBIN/pg_ctl" -D "$dir" status >/dev/null 2>&1; then
    # Running on another port (an earlier set-up): restart it on the one asked for.
    if [ "$(sed -n 4p "$dir/postmaster.pid" 2>/dev/null)" != "$port" ]; then
      zv_pg "$ZV_PGBIN/pg_ctl" -D "$dir" -w -m fast stop >/dev/null
    fi
  fi
  if ! zv_pg "$ZV_PGBIN/pg_ctl" -D "$dir" status >/dev/null 2>&1; then
    rm -f "$dir/postmaster.pid" 2>/dev/null || true
    zv_pg "$ZV_PGBIN/pg_ctl" -D "$dir" -l "$dir/server.log" -o "-p $port" -w -t 60 start >/dev/null
  fi
}

zv_psql() { # zv_psql DIR PORT DB args...
  local dir="$1" port="$2" db="$3"; shift 3
  # db/ files are UTF-8; the server converts to the database's LATIN1.
  PGCLIENTENCODING=UTF8 zv_pg psql -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U "$ZV_PGSUPER" -d "$db" "$@"
}

# zv_load_db DIR PORT DBNAME [with-demo]: (re)creates the database from db/.
zv_load_db() {
  local dir="$1" port="$2" db="$3" demo="${4:-}"
  local pw="${ZV_OWNER_PASSWORD:-zelvar}"
  zv_psql "$dir" "$port" postgres <<SQL
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$ZV_OWNER') THEN
    CREATE ROLE $ZV_OWNER LOGIN CREATEROLE PASSWORD '$pw';
  END IF;
END \$\$;
UPDATE pg_database SET datistemplate = false WHERE datname = '$db';
DROP DATABASE IF EXISTS $db WITH (FORCE);
CREATE DATABASE $db OWNER $ZV_OWNER ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
ALTER DATABASE $db SET search_path = $ZV_OWNER, oracle, pg_catalog, public;
SQL
  local files=()
  for part in init schema routines reference; do
    for f in "$ZV_ROOT"/db/$part/*.sql; do [ -e "$f" ] && files+=("$f"); done
  done
  if [ -n "$demo" ]; then
    for f in "$ZV_ROOT"/db/demo/*.sql; do [ -e "$f" ] && files+=("$f"); done
  fi
  for f in "${files[@]}"; do
    # Files run as the schema owner unless they begin with RESET ROLE (extensions, roles).
    # They reach psql on its standard input: psql runs as the postgres user, which may not
    # be able to enter the folder of the clone (root's home, any 0700 folder).
    if ! zv_psql "$dir" "$port" "$db" -c "SET search_path = $ZV_OWNER, oracle, pg_catalog, public" \
         -c "SET ROLE $ZV_OWNER" -f - <"$f" >/dev/null 2>"$dir/../load-error.txt"; then
      cat "$dir/../load-error.txt" >&2
      zv_log "failed loading $f"
      return 1
    fi
  done
}
