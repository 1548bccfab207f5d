# `cmake --build build/release --target package` makes a Debian package with
# CPack: zav, zavtool, the desktop entry (MIME association), the icon and the
# translations, installed under /usr. dpkg-shlibdeps finds the libraries the
# programs link; what they load at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zav)
set(CPACK_PACKAGE_VENDOR "ZAV")
set(CPACK_PACKAGE_CONTACT "ZAV developers <zav@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Standard MIDI File editor and player")
set(CPACK_PACKAGE_DESCRIPTION
    "ZAV edits and plays Standard MIDI Files: a track sheet, keyboard-driven event
lists, a score view and bulk edit tools, playing through ALSA or JACK MIDI
outputs or the built-in General MIDI synthesizer ZAV Synth. zavtool is its
command-line companion (info, log, convert, events, sheet, modify, render,
devices, play, record, quantize). The interface is Japanese or English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, so dpkg-shlibdeps cannot see them: the SVG icon engine
# (toolbar and window icons).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# ZAV Synth's system GM SoundFont, the CJK font for Japanese texts, and Qt's
# own dialogs in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "timgm6mb-soundfont | fluid-soundfont-gm, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2, fluidsynth")
include(CPack)
