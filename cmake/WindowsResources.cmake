# The Windows program's resources: its icon (MAINICON), its version information and its manifest (Common Controls
# 6 for the desktop's visual styles, per-monitor DPI awareness, UTF-8 as the process's code page).
function(dotforge_windows_resources target)
    set(DOTFORGE_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(DOTFORGE_RC_ICON "${PROJECT_SOURCE_DIR}/resources/dotforge.ico")
    set(DOTFORGE_RC_MANIFEST "${PROJECT_SOURCE_DIR}/resources/dotforge.exe.manifest")
    configure_file(${PROJECT_SOURCE_DIR}/resources/dotforge.rc.in ${PROJECT_BINARY_DIR}/generated/dotforge.rc @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated/dotforge.rc)
    set_source_files_properties(${PROJECT_BINARY_DIR}/generated/dotforge.rc PROPERTIES
        OBJECT_DEPENDS "${DOTFORGE_RC_ICON};${DOTFORGE_RC_MANIFEST}")
endfunction()
