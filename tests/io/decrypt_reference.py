#!/usr/bin/python3
# Independent reader of the encrypted image format for the tests: prints the
# width, height and hex SHA-256 of the decrypted pixels.
import hashlib
import struct
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

data = open(sys.argv[1], "rb").read()
password = sys.argv[2].encode("utf-8")
magic, version, iterations, width, height = struct.unpack("<8siiII", data[:24])
salt, nonce, tag = data[24:40], data[40:52], data[52:68]
key = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=iterations).derive(password)
plain = AESGCM(key).decrypt(nonce, data[68:] + tag, data[:24])
print(magic.decode(), version, iterations, width, height, hashlib.sha256(plain).hexdigest())
