# Writes OUT, the guide IN with <version> and <arch> in the package's file
# name replaced by VERSION and ARCH.
file(READ "${IN}" text)
string(REPLACE "satchel_<version>_<arch>.deb" "satchel_${VERSION}_${ARCH}.deb" text "${text}")
file(WRITE "${OUT}" "${text}")
