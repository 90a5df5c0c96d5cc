# cmake --install: the programs, and what a Linux desktop needs to offer the window in its
# menus and to open a database from a file manager: the .desktop entry, the icon in the
# hicolor theme (scalable and the usual sizes) and the MIME type of *.db databases.
include(GNUInstallDirs)

install(TARGETS tolvaro tolvaro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TOLVARO_ICON_DIR ${PROJECT_SOURCE_DIR}/src/gui/resources/icons)
set(TOLVARO_HICOLOR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvaro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvaro-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tolvaro.xml)
install(FILES ${TOLVARO_ICON_DIR}/tolvaro.svg DESTINATION ${TOLVARO_HICOLOR}/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${TOLVARO_ICON_DIR}/tolvaro-${size}.png
          DESTINATION ${TOLVARO_HICOLOR}/${size}x${size}/apps RENAME tolvaro.png)
endforeach()

# A direct install refreshes the desktop's caches, so the new type and icon show at once; a
# staged install (DESTDIR, packages) leaves that to the package's own triggers.
install(CODE "set(TOLVARO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    if(NOT IS_ABSOLUTE "${TOLVARO_DATADIR}")
      set(TOLVARO_DATADIR "${CMAKE_INSTALL_PREFIX}/${TOLVARO_DATADIR}")
    endif()
    find_program(TOLVARO_UPDATE_MIME update-mime-database)
    find_program(TOLVARO_UPDATE_DESKTOP update-desktop-database)
    find_program(TOLVARO_UPDATE_ICONS gtk-update-icon-cache)
    if(TOLVARO_UPDATE_MIME)
      execute_process(COMMAND "${TOLVARO_UPDATE_MIME}" "${TOLVARO_DATADIR}/mime"
                      ERROR_QUIET OUTPUT_QUIET)
    endif()
    if(TOLVARO_UPDATE_DESKTOP)
      execute_process(COMMAND "${TOLVARO_UPDATE_DESKTOP}" "${TOLVARO_DATADIR}/applications"
                      ERROR_QUIET OUTPUT_QUIET)
    endif()
    if(TOLVARO_UPDATE_ICONS)
      execute_process(COMMAND "${TOLVARO_UPDATE_ICONS}" -q -t "${TOLVARO_DATADIR}/icons/hicolor"
                      ERROR_QUIET OUTPUT_QUIET)
    endif()
  endif()
]])
