# The classroom server's side of the package: the set-up command, the
# delivery program the pupil's program starts at the finish, and the delivery
# job (a systemd timer running it every minute as the system user _infotest,
# made by the maintainer scripts with the spool /var/spool/infotest).
infotest_install_program(infotest-server-setup)
install(TARGETS infotest-deliver RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/infotest")

# The unit is the package's, whose prefix is /usr.
set(INFOTEST_DELIVER_PATH "/usr/${CMAKE_INSTALL_LIBEXECDIR}/infotest/infotest-deliver")
configure_file(server/infotest-deliver.service "${CMAKE_CURRENT_BINARY_DIR}/systemd/infotest-deliver.service" @ONLY)
# Debian 12 keeps a package's units in /lib/systemd/system.
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/systemd/infotest-deliver.service" server/infotest-deliver.timer
        DESTINATION lib/systemd/system)

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_SOURCE_DIR}/server/postinst"
    "${CMAKE_CURRENT_SOURCE_DIR}/server/prerm"
    "${CMAKE_CURRENT_SOURCE_DIR}/server/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
