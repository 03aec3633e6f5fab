#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: made in a temporary folder,
# listening only on a Unix socket in that folder, with the tests' superuser
# "kelvo" trusted without a password. PostgreSQL refuses to run as root, so
# under root the server runs as an unprivileged system user.
#   pg_cluster.sh start STATE   starts a cluster; STATE (a file) receives its connection string
#   pg_cluster.sh stop STATE    stops the cluster named in STATE and removes its folder
# For a large exam room (kelvo-examroom) the start takes KELVO_PG_MAX_CONNECTIONS
# (default 300) and KELVO_PG_SHARED_BUFFERS (default 64MB).
set -euo pipefail

bindir="${KELVO_PG_BINDIR:-}"
if [ -z "$bindir" ]; then
    for candidate in /usr/lib/postgresql/*/bin; do
        [ -x "$candidate/initdb" ] && bindir="$candidate"
    done
fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "pg_cluster.sh: no PostgreSQL server programs (install the package postgresql)" >&2
    exit 1
fi

# Runs a server program as the cluster's owner.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

start() {
    local state="$1"
    stop_quietly "$state"
    owner="$(id -un)"
    if [ "$(id -u)" -eq 0 ]; then
        # The server's own account when the package made it, else nobody.
        if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
    fi
    local dir
    dir="$(mktemp -d /tmp/kelvo-pg.XXXXXX)"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown "$owner" "$dir"
    # Written first, so that a failed start is still cleaned up by stop.
    printf 'dir=%s\nowner=%s\n' "$dir" "$owner" >"$state.vars"
    as_owner "$bindir/initdb" -D "$dir/data" -U kelvo --auth=trust -E UTF8 --locale=C.UTF-8 \
        --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # Unix socket only; durability is not wanted from a throwaway cluster.
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = ${KELVO_PG_MAX_CONNECTIONS:-300}
shared_buffers = ${KELVO_PG_SHARED_BUFFERS:-64MB}
CONF
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null ||
        { cat "$dir/server.log" >&2; exit 1; }
    printf 'host=%s port=5432 user=kelvo dbname=postgres\n' "$dir" >"$state"
    echo "PostgreSQL test cluster in $dir"
}

stop_quietly() {
    local state="$1"
    [ -f "$state.vars" ] || return 0
    local dir="" owner=""
    # shellcheck disable=SC1090
    . "$state.vars"
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    [ -n "$dir" ] && rm -rf "$dir"
    rm -f "$state" "$state.vars"
}

case "${1:-}" in
    start) start "$2" ;;
    stop) stop_quietly "$2"; echo "PostgreSQL test cluster stopped" ;;
    *) echo "usage: $0 start|stop STATE" >&2; exit 2 ;;
esac
