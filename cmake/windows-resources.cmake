# Gives a Windows program its resources: a version block, a manifest (Windows 10 and 11,
# long paths; common controls 6 for a window) and optionally an icon.
#   tarnelo_windows_resources(<target> DESCRIPTION <rc string literal> [ICON <file>] [WINDOW])
if(WIN32)
    enable_language(RC)
endif()

function(tarnelo_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "DESCRIPTION;ICON" "")
    set(TARNELO_RC_NAME ${target})
    set(TARNELO_RC_DESCRIPTION "${arg_DESCRIPTION}")
    set(TARNELO_RC_ICON "")
    if(arg_ICON)
        set(TARNELO_RC_ICON "1 ICON \"${arg_ICON}\"")
    endif()
    set(TARNELO_RC_DEPENDENCY "")
    if(arg_WINDOW)
        string(CONCAT TARNELO_RC_DEPENDENCY
            "  <dependency>\n    <dependentAssembly>\n"
            "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\""
            " version=\"6.0.0.0\"\n                        processorArchitecture=\"*\""
            " publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
            "    </dependentAssembly>\n  </dependency>\n")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    set(TARNELO_RC_MANIFEST ${dir}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                   ${TARNELO_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()
