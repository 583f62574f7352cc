#!/usr/bin/env bash
# Makes the TLS material of the client's tests in the given folder: a test authority (ca.pem),
# a server certificate it signed for the name "localhost" only (server.pem, server.key), and a
# self-signed one for the same name that nobody trusts (untrusted.pem, untrusted.key).
set -euo pipefail
cd "$1"
key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${key[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Velqa Test Authority" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl req "${key[@]}" -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
    -extfile server.ext 2>/dev/null
openssl req -x509 "${key[@]}" -keyout untrusted.key -out untrusted.pem -days 2 -subj "/CN=localhost" \
    -addext subjectAltName=DNS:localhost 2>/dev/null
