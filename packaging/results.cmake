# The teacher's side, installed beside the test: the results program with its
# own menu entry, icon and metainfo, and the infotest-classroom command that
# points the menu entries of a computer at a classroom's shared folder.
set(INFOTEST_RESULTS_ID ru.school.infotest.results)
# The results program wears the icon of the pupil's results viewer.
set(INFOTEST_RESULTS_ICON_SVG "${PROJECT_SOURCE_DIR}/assets/itogi.svg")

infotest_install_desktop_files(${INFOTEST_RESULTS_ID} "${INFOTEST_RESULTS_ICON_SVG}" infotest_results_icons)

infotest_install_program(infotest-results)
install(PROGRAMS infotest-classroom DESTINATION "${CMAKE_INSTALL_BINDIR}")
