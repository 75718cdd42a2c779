"""A compiled room as its elements by id, and what changes between two such rooms: the support
of the version matrices, which compare each version's room with the one before."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
import wire  # noqa: E402


def elements_or_failure(compile_room):
    """The room `compile_room()` returns, as {element id: element bytes}, or its failure text."""
    try:
        encoded = compile_room()
    except OSError as error:
        return error.args[0]
    return {wire.field(element, 1).decode(): bytes(element) for element in wire.element_messages(encoded)}


def unframed(encoded):
    """The message of a length-delimited encoding."""
    length, position = wire.read_varint(encoded, 0)
    return encoded[position:position + length]


def static_content(element):
    """The file that a static node's element carries."""
    return wire.static_file(element)


def difference(previous, current):
    """(elements added, elements dropped, elements whose bytes differ) from `previous` to `current`."""
    added = {key for key in current if key not in previous}
    dropped = {key for key in previous if key not in current}
    changed = {key for key in current if key in previous and current[key] != previous[key]}
    return added, dropped, changed


def check_each_version_against_the_one_before(test, rooms, matrix, first_elements, unwritten_edition=None):
    """Asserts that the first of `rooms` ({version: elements or failure}, in version order) has
    `first_elements` elements and that each later one differs from the one before exactly as its
    row of `matrix` says. A version refused for its package edition (`unwritten_edition(version)`
    names it) has no row until the edition is written."""
    versions = list(rooms)
    test.assertEqual(len(rooms[versions[0]]), first_elements)
    for before, version in zip(versions, versions[1:]):
        with test.subTest(version=version):
            current = rooms[version]
            if unwritten_edition and isinstance(current, str):
                test.assertNotIn(version, matrix, current)
                test.assertIn(f"The package edition `{unwritten_edition(version)}` is not in this build", current)
                continue
            test.assertIn(version, matrix, "a built version needs its row")
            test.assertEqual(difference(rooms[before], current), matrix[version])
