def unpack_package(archive_path, directory, module_dir=None):
    """Extracts the package archive `archive_path` into `directory` and puts `module_dir` (the
    directory itself unless given) first on the module path, so that an installed module of
    the same name cannot shadow the package. Extraction goes through tarfile's "data" filter
    where this Python has it; elsewhere every member must be a regular file or a folder whose
    name is relative and has no ".." part, or the archive is refused before anything is
    written."""
    with tarfile.open(archive_path) as archive:
        if hasattr(tarfile, "data_filter"):
            archive.extractall(directory, filter="data")
        else:
            for member in archive.getmembers():
                name = member.name
                if not (member.isfile() or member.isdir()) or name.startswith("/") or ".." in name.split("/"):
                    raise ValueError(f"Refusing to extract {member.name!r} from {archive_path}")
            archive.extractall(directory)
    sys.path.insert(0, module_dir or directory)
