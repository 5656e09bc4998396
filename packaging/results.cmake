# The teacher's side, installed beside the test: the results program with its
# own menu entry, icon and metainfo, and the infotest-classroom command that
# points the menu entries of a computer at a classroom's shared folder.
set(INFOTEST_RESULTS_ID ru.school.infotest.results)
# The results program wears the icon of the pupil's results viewer.
set(INFOTEST_RESULTS_ICON_SVG "${PROJECT_SOURCE_DIR}/assets/itogi.svg")

set(results_icon_pngs)
foreach(size IN LISTS INFOTEST_ICON_SIZES)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${INFOTEST_RESULTS_ID}.png")
    infotest_render_svg("${INFOTEST_RESULTS_ICON_SVG}" "${png}" ${size} ${size})
    list(APPEND results_icon_pngs "${png}")
    install(FILES "${png}"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(infotest_results_icons ALL DEPENDS ${results_icon_pngs})

install(TARGETS infotest-results RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(PROGRAMS infotest-classroom DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${INFOTEST_RESULTS_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${INFOTEST_RESULTS_ICON_SVG}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${INFOTEST_RESULTS_ID}.svg")
install(FILES "${INFOTEST_RESULTS_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
