#!/usr/bin/env bash
# Installs what is missing, builds, starts a scratch PostgreSQL cluster, loads db/ into a
# template database and runs the whole test suite with CTest.
#
# ./test --sanitize builds and runs the same suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own (build-sanitize).
source "$(dirname "$0")/scripts/common.sh"
cd "$ZV_ROOT"

if [ "${1:-}" = "--sanitize" ]; then
  shift
  export ZV_BUILD_DIR="${ZV_BUILD_DIR:-$ZV_ROOT/build-sanitize}"
  export ZV_CMAKE_ARGS="-DZV_SANITIZE=ON"
  # Leaks of the libraries underneath (fontconfig, the Qt plugins) are not the program's.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi

zv_install_packages
true

# Each checkout gets its own port, so that several checkouts can test at once.
# The sanitizer run has a cluster of its own, so both runs may go at once.
ZV_VARIANTE=""
[ -n "${ZV_CMAKE_ARGS:-}" ] && ZV_VARIANTE="-sanitize"
ZV_TEST_PORT="${ZV_TEST_PORT:-$((56000 + ${ZV_VARIANTE:+2000} + $(echo "$ZV_ROOT" | cksum | cut -d" " -f1) % 2000))}"
ZV_TEST_CLUSTER="${ZV_TEST_CLUSTER:-/tmp/tarvix-test-$(echo "$ZV_ROOT" | md5sum | cut -c1-8)$ZV_VARIANTE/pg}"
mkdir -p "$(dirname "$ZV_TEST_CLUSTER")"
[ "$(id -u)" = 0 ] && chmod 755 "$(dirname "$ZV_TEST_CLUSTER")"
zv_cluster "$ZV_TEST_CLUSTER" "$ZV_TEST_PORT"
zv_load_template() {
  zv_load_db "$ZV_TEST_CLUSTER" "$ZV_TEST_PORT" tarvix_tpl demo
  zv_psql "$ZV_TEST_CLUSTER" "$ZV_TEST_PORT" postgres -c "UPDATE pg_database SET datistemplate = true WHERE datname = 'tarvix_tpl'"
}
# The demo rows are dated from the day they are loaded (today's sales, last month's
# purchases...), and the tests search them from today.
ZV_DIA_CARGA="$(date +%F)"
zv_load_template
# Databases left behind by an interrupted run.
for db in $(zv_psql "$ZV_TEST_CLUSTER" "$ZV_TEST_PORT" postgres -At -c "SELECT datname FROM pg_database WHERE datname LIKE 't\_%'"); do
  zv_psql "$ZV_TEST_CLUSTER" "$ZV_TEST_PORT" postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" || true
done

export ZV_PGHOST=127.0.0.1 ZV_PGPORT="$ZV_TEST_PORT" ZV_PGSOCKET="$ZV_TEST_CLUSTER/sock" \
       ZV_PGSUPERUSER="$ZV_PGSUPER" ZV_PGTEMPLATE=tarvix_tpl ZV_PGOWNER="$ZV_OWNER" \
       ZV_PGOWNERPASSWORD="${ZV_OWNER_PASSWORD:-zelvar}" QT_QPA_PLATFORM=offscreen
cd "${ZV_BUILD_DIR:-$ZV_ROOT/build}"
rc=0
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@" || rc=$?
# A run that went past midnight searched yesterday's demo rows from a new today: the tests
# that failed run again over rows loaded today.
if [ "$rc" != 0 ] && [ "$(date +%F)" != "$ZV_DIA_CARGA" ]; then
  echo "The day changed during the run: the demo rows are loaded again and the failed tests run again."
  ZV_DIA_CARGA="$(date +%F)"
  zv_load_template
  rc=0
  ctest --output-on-failure -j "$(nproc)" --timeout 300 --rerun-failed "$@" || rc=$?
fi
exit "$rc"
