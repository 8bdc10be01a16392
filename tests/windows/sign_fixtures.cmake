# Makes the installer fixtures: a test root certificate (code signing), a copy of the
# stand-in signed with it, and a copy altered after signing. Run with cmake -P.
file(MAKE_DIRECTORY ${OUT})
set(key ${OUT}/root.key)
set(pem ${OUT}/root.pem)
execute_process(
  COMMAND ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -keyout ${key} -out ${pem} -days 3650
          -subj "/CN=Teluma Test Root" -addext "basicConstraints=critical,CA:TRUE"
          -addext "keyUsage=critical,digitalSignature,keyCertSign"
          -addext "extendedKeyUsage=codeSigning"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc)
  message(FATAL_ERROR "openssl could not make the test root")
endif()
execute_process(COMMAND ${OPENSSL} x509 -in ${pem} -outform DER -out ${OUT}/root.der RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "openssl could not write the test root")
endif()
file(REMOVE ${OUT}/signed.exe)
execute_process(
  COMMAND ${OSSLSIGNCODE} sign -certs ${pem} -key ${key} -h sha256 -n "Teluma test" -in ${INPUT}
          -out ${OUT}/signed.exe
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "osslsigncode could not sign the stand-in")
endif()
# One byte of the code changed: the signature no longer matches the file.
file(COPY_FILE ${OUT}/signed.exe ${OUT}/tampered.exe)
execute_process(COMMAND sh -c "printf '\\220' | dd of='${OUT}/tampered.exe' bs=1 seek=1040 conv=notrunc status=none"
                RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "could not alter the signed copy")
endif()
