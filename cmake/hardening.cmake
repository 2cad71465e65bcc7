# Hardened release binaries, as distributions build them (Debian's
# dpkg-buildflags): stack protection on both platforms; fortified C library
# calls and a read-only relocation table bound at start on Linux;
# address space layout randomisation (with 64-bit entropy) and no-execute data
# on Windows, whose headers also carry no build time, so that two builds of
# one commit are byte for byte the same. Sanitizer builds are left as they
# are: fortified calls would hide what the sanitizers look for.
if(NOT HARDPOINT_SANITIZE)
  add_compile_options(-fstack-protector-strong)
  # mingw-w64 links its checks from libssp, which the driver adds for this.
  add_link_options(-fstack-protector-strong)
endif()
if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va
                   -Wl,--no-insert-timestamp)
elseif(NOT HARDPOINT_SANITIZE)
  # Fortifying needs optimisation, which Debug builds lack.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# Where the tree was built leaves no trace in the programs (file names in
# messages and debug information), so two clones build the same bytes.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
