# cpack -G DEB: a Debian package of what `cmake --install` puts in place. Its
# name and version are the project's, the maintainer is the contact, and the
# priority is "optional": the defaults.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${INFOTEST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ten-minute informatics test for school pupils (in Russian)")
# Debian wants the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
"A desktop quiz in Russian on two topics of a school informatics course:
algorithms and their properties, and flowcharts. A pupil enters a surname
and class, answers 15 multiple-choice questions within ten minutes and sees
the points and a grade from 2 to 5 for each topic. Every finished test is
added as one line to the results file res.dt in the current directory,
which the teacher reads and clears from the title page.
.
For teachers, infotest-results shows the results files of a classroom as
one table that sorts, filters, exports CSV and prints, and
infotest-classroom points the menu entries of a computer at a shared
results folder or at the classroom's PostgreSQL server, which
infotest-server-setup prepares.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries the binary links, found by dpkg-shlibdeps...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what it loads at run time without linking it: Qt's Russian texts for
# the standard dialogs and buttons; the SVG image-format plugin (libqt6svg6),
# with which a picture of the title or a question page is drawn from its
# drawing on a screen whose size or density the build did not draw it for
# (the window icons and the pictures at their usual sizes are drawn at build
# time and need no plugin); and Liberation Sans, the font every text is set
# in; the Qt SQL driver for PostgreSQL, which the delivery program talks to a
# classroom's server with, and adduser for the delivery job's system user.
# (The xcb platform plugin ships in libqt6gui6, which shlibdeps already
# names.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libqt6svg6, fonts-liberation, libqt6sql6-psql, adduser")
# The classroom's server runs on one computer only.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")

include(CPack)
