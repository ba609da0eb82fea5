# The Debian package: `cpack -G DEB` in the build directory makes
# velmora-declension_<version>_<architecture>.deb from the install rules.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VELMORA_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VELMORA_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_PACKAGE_MAINTAINER}")
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Type a Ukrainian word in any inflected form, or let the clipboard watch
pick it up. The program finds its dictionary forms in the web dictionary
slovnyk.ua, lets you choose when there are several, and shows the
declension or conjugation table from lcorp.ulif.org.ua in five columns.
Grammatical terms carry Japanese glosses, the cells that hold the typed
word are highlighted, and the pronunciation can be played when the
dictionary has a recording. The labels and messages are Japanese.")
# Libraries the program links come from dpkg-shlibdeps; what it loads at run time does not: the
# window-system plugins, Qt's Japanese translations (qtbase_ja, for Qt's own buttons and menus),
# the CA certificates for HTTPS, a font with Japanese, and the Ukrainian
# Hunspell dictionary that the local lemma analyser reads (src/analysis; without it the program
# asks only the lemma service).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, ca-certificates, fonts-noto-cjk, hunspell-uk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-noto-color-emoji, xdg-utils")

include(CPack)
