#!/usr/bin/env python3
"""Checks a JSON document against a JSON schema, for the subset of JSON Schema that the schemas of
docs/ use: type (one name or a list), required, properties, additionalProperties (false or a
schema), items, minimum, minLength, enum. Any other keyword of the schema is an error, so that a
schema cannot say more than is checked.

    check_json_schema.py SCHEMA -- COMMAND ARGS...   checks what the command writes to its standard output
    check_json_schema.py SCHEMA DOCUMENT             checks a file
    check_json_schema.py --self-test                 checks the checker on documents it must refuse

Exit code 0 when the document is valid, 1 when it is not (each problem on standard error), 2 when
the schema or the command cannot be used.
"""
import json
import subprocess
import sys

KNOWN = {"$schema", "$id", "title", "description", "type", "required", "properties",
         "additionalProperties", "items", "minimum", "minLength", "enum"}

TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
    "null": lambda v: v is None,
}


class SchemaError(Exception):
    pass


def check(value, schema, where, problems):
    unknown = set(schema) - KNOWN
    if unknown:
        raise SchemaError("%s: keywords not supported: %s" % (where, ", ".join(sorted(unknown))))
    if "type" in schema:
        names = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        for name in names:
            if name not in TYPES:
                raise SchemaError("%s: unknown type %r" % (where, name))
        if not any(TYPES[name](value) for name in names):
            problems.append("%s: %r is not of type %s" % (where, value, " or ".join(names)))
            return
    if "enum" in schema and value not in schema["enum"]:
        problems.append("%s: %r is not one of %r" % (where, value, schema["enum"]))
    if "minimum" in schema and TYPES["number"](value) and value < schema["minimum"]:
        problems.append("%s: %r is below %r" % (where, value, schema["minimum"]))
    if "minLength" in schema and isinstance(value, str) and len(value) < schema["minLength"]:
        problems.append("%s: %r is shorter than %d" % (where, value, schema["minLength"]))
    if isinstance(value, dict):
        for name in schema.get("required", []):
            if name not in value:
                problems.append("%s: %r is missing" % (where, name))
        properties = schema.get("properties", {})
        extra = schema.get("additionalProperties", True)
        for name, member in value.items():
            if name in properties:
                check(member, properties[name], "%s.%s" % (where, name), problems)
            elif extra is False:
                problems.append("%s: %r is not allowed" % (where, name))
            elif isinstance(extra, dict):
                check(member, extra, "%s.%s" % (where, name), problems)
    if isinstance(value, list) and "items" in schema:
        for i, item in enumerate(value):
            check(item, schema["items"], "%s[%d]" % (where, i), problems)


def problems_of(text, schema):
    try:
        document = json.loads(text)
    except json.JSONDecodeError as error:
        return ["not one JSON document: %s" % error]
    problems = []
    check(document, schema, "$", problems)
    return problems


def self_test():
    schema = {"type": "object", "required": ["a", "b"], "additionalProperties": False,
              "properties": {"a": {"type": "array", "items": {"type": ["integer", "null"], "minimum": 1}},
                             "b": {"type": "string", "minLength": 1}, "c": {"enum": [1, 2]}}}
    valid = ['{"a": [1, null, 3], "b": "x"}', '{"a": [], "b": "y", "c": 2}']
    invalid = ['{"a": [1], "b": "x"} {}', '{"a": [0], "b": "x"}', '{"a": [true], "b": "x"}',
               '{"a": [1], "b": ""}', '{"a": [1]}', '{"a": [1], "b": "x", "d": 1}',
               '{"a": [1], "b": "x", "c": 3}', '[]', '{"a": [1.5], "b": "x"}']
    failed = [text for text in valid if problems_of(text, schema)]
    failed += [text for text in invalid if not problems_of(text, schema)]
    try:
        check({}, {"pattern": "x"}, "$", [])
        failed.append("an unsupported keyword")
    except SchemaError:
        pass
    for text in failed:
        print("self-test: judged wrongly: %s" % text, file=sys.stderr)
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    if argv[2] == "--":
        run = subprocess.run(argv[3:], stdout=subprocess.PIPE)
        if run.returncode != 0:
            print("%s exited with %d" % (argv[3], run.returncode), file=sys.stderr)
            return 2
        text = run.stdout.decode("utf-8")
    else:
        with open(argv[2], encoding="utf-8") as f:
            text = f.read()
    try:
        problems = problems_of(text, schema)
    except SchemaError as error:
        print("schema: %s" % error, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
