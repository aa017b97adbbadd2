#!/usr/bin/env bash
# Checks a static build (VEXLAT_STATIC) of the program: no NEEDED entry (nothing
# for a dynamic loader to map), and what its link leaves to the C library's
# shared modules. A static glibc warns at the link for each function that would
# load such a module at run time (name service switch, iconv, dlopen); each one
# linked in must be one the program never reaches, listed below with why.
#   bash scripts/check_static.sh BUILD_DIR
set -euo pipefail
dir=$1
fail() { echo "static check: $*" >&2; exit 1; }

# Reached by nothing at run time, so no module is ever loaded:
#   dlopen          OpenSSL's loading of engines and providers by name, which only
#                   a configuration file asks for, and none is read (OPENSSL_INIT_NO_LOAD_CONFIG)
#   getaddrinfo     OpenSSL's BIO_lookup and BIO_gethostbyname, for OpenSSL's own
#   gethostbyname   connections; libcurl hands OpenSSL sockets it connected itself
#   getservbyname   c-ares's lookup of a service by name; libcurl asks for numeric
#                   ports only (ARES_AI_NUMERICSERV)
#   getservbyport_r c-ares's ares_getnameinfo, which libcurl never calls
# Host names are looked up by c-ares (/etc/hosts, then /etc/resolv.conf's servers),
# never through the name service switch.
allowed="dlopen getaddrinfo gethostbyname getservbyname getservbyport_r"

[ -f "$dir/vexlat" ] || fail "no $dir/vexlat"
if readelf -d "$dir/vexlat" | grep -q '(NEEDED)'; then
  fail "$dir/vexlat needs shared libraries: $(readelf -d "$dir/vexlat" | grep '(NEEDED)' | tr -s ' ')"
fi
# A static PIE: position-independent (type DYN) with no program interpreter.
readelf -h "$dir/vexlat" | grep -q 'Type:.*DYN' || fail "$dir/vexlat is not position-independent"
if readelf -l "$dir/vexlat" | grep -q 'INTERP'; then fail "$dir/vexlat asks for a program interpreter"; fi
# The link again, alone, for its warnings.
rm -f "$dir/vexlat"
log=$(cmake --build "$dir" --target vexlat 2>&1) || { echo "$log" >&2; fail "the link failed"; }
used=$(grep -o "warning: Using '[a-z_0-9]*' in statically linked" <<<"$log" | cut -d"'" -f2 | sort -u | tr '\n' ' ')
for name in $used; do
  case " $allowed " in
    *" $name "*) ;;
    *) fail "the link brings in $name, which a static glibc serves through a shared module at run time" ;;
  esac
done
echo " $dir/vexlat: static, no NEEDED; left to shared modules, never reached: ${used:-nothing}"
