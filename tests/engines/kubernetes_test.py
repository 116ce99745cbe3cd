"""The Kubernetes manifests in deploy/: every field known to the API's models (Debian's
python3-kubernetes), the required ones there, the Job Indexed with completions equal to the
parts, the claim shared and ReadWriteMany, and the pods' commands run under sh on a temporary
directory for a small run, joined by the join Job's command and compared with a whole run.

Usage: kubernetes_test.py SOURCE_DIR PLACEMENTS
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import yaml

try:
    from kubernetes import client
except ImportError:
    if os.environ.get("CI"):
        raise
    print("python3-kubernetes is not installed: skipped")
    sys.exit(77)

# Fields newer than the installed models (Kubernetes 1.22): per-index retries of Indexed Jobs
# came with Kubernetes 1.28 (beta in 1.29).
NEWER = {("V1JobSpec", "backoffLimitPerIndex"), ("V1JobSpec", "maxFailedIndexes")}

MODELS = {("v1", "PersistentVolumeClaim"): "V1PersistentVolumeClaim",
          ("batch/v1", "Job"): "V1Job"}


def check_fields(value, type_name, where):
    """Every key of value is a field of the model type_name, recursively."""
    if type_name.startswith("list["):
        assert isinstance(value, list), f"{where}: not a list"
        for i, item in enumerate(value):
            check_fields(item, type_name[5:-1], f"{where}[{i}]")
        return
    if type_name.startswith("dict("):
        assert isinstance(value, dict), f"{where}: not a map"
        inner = type_name[type_name.index(",") + 1:-1].strip()
        for key, item in value.items():
            check_fields(item, inner, f"{where}.{key}")
        return
    model = getattr(client, type_name, None)
    if model is None:  # str, int, bool, object, datetime
        return
    assert isinstance(value, dict), f"{where}: not an object of {type_name}"
    fields = {json: attr for attr, json in model.attribute_map.items()}
    for key, item in value.items():
        if (type_name, key) in NEWER:
            continue
        assert key in fields, f"{where}: {type_name} has no field {key}"
        check_fields(item, model.openapi_types[fields[key]], f"{where}.{key}")


def build(value, type_name):
    """The model made from value with the models' own checks of required fields."""
    if value is None:
        return None
    if type_name.startswith("list["):
        return [build(item, type_name[5:-1]) for item in value]
    if type_name.startswith("dict("):
        inner = type_name[type_name.index(",") + 1:-1].strip()
        return {key: build(item, inner) for key, item in value.items()}
    model = getattr(client, type_name, None)
    if model is None:
        return value
    fields = {json: attr for attr, json in model.attribute_map.items()}
    kwargs = {fields[key]: build(item, model.openapi_types[fields[key]])
              for key, item in value.items() if key in fields}
    return model(**kwargs)  # raises ValueError when a required field is missing


def documents(path):
    with open(path) as stream:
        return [doc for doc in yaml.safe_load_all(stream) if doc]


def main():
    source, placements = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    deploy = os.path.join(source, "deploy")
    parts_docs = documents(os.path.join(deploy, "indexed-job.yaml"))
    join_docs = documents(os.path.join(deploy, "join-job.yaml"))
    for doc in parts_docs + join_docs:
        model = MODELS[(doc["apiVersion"], doc["kind"])]
        check_fields(doc, model, doc["kind"])
        build(doc, model)
    claims = [d for d in parts_docs if d["kind"] == "PersistentVolumeClaim"]
    jobs = [d for d in parts_docs if d["kind"] == "Job"]
    assert len(claims) == 1 and len(jobs) == 1
    claim = claims[0]
    assert claim["spec"]["accessModes"] == ["ReadWriteMany"], "the claim is not ReadWriteMany"
    job = jobs[0]
    spec = job["spec"]
    pod = spec["template"]["spec"]
    container = pod["containers"][0]
    env = {e["name"]: e["value"] for e in container["env"]}
    assert spec["completionMode"] == "Indexed"
    assert int(env["PARTS"]) == spec["completions"], "PARTS is not the completions"
    assert pod["restartPolicy"] == "Never"
    assert "activeDeadlineSeconds" in spec and "backoffLimitPerIndex" in spec
    mounts = {m["name"]: m["mountPath"] for m in container["volumeMounts"]}
    volumes = {v["name"]: v["persistentVolumeClaim"]["claimName"] for v in pod["volumes"]}
    assert volumes[next(iter(mounts))] == claim["metadata"]["name"], "not the claim defined here"
    join = join_docs[0]["spec"]["template"]["spec"]
    join_container = join["containers"][0]
    assert join_container["command"][1:] == [env["PARTS"], env["REPLIES"]], "join's parts or replies"
    assert {v["persistentVolumeClaim"]["claimName"] for v in join["volumes"]} == {
        claim["metadata"]["name"]}
    assert join_container["workingDir"] == mounts[next(iter(mounts))]

    # The pods' command for a small run of 4 parts, /parts a temporary directory, then the
    # join's command there: the whole run's bytes. An index past the parts fails and makes
    # nothing.
    script = " ".join(container["args"])
    work = tempfile.mkdtemp()
    try:
        shared = os.path.join(work, "parts")
        tools = os.path.join(work, "bin")
        os.makedirs(shared)
        os.makedirs(tools)
        os.symlink(placements, os.path.join(tools, "placements"))
        os.symlink(os.path.join(deploy, "join"), os.path.join(tools, "placements-join"))
        script = script.replace("/parts", shared)
        replies, parts = "2 6 2 5", 4
        environment = dict(os.environ, PATH=tools + ":" + os.environ["PATH"], PARTS=str(parts),
                           REPLIES=replies)
        for index in range(parts):
            subprocess.run(["/bin/sh", "-c", script], check=True,
                           env=dict(environment, JOB_COMPLETION_INDEX=str(index)))
        # A retried pod continues its part: the same bytes.
        subprocess.run(["/bin/sh", "-c", script], check=True,
                       env=dict(environment, JOB_COMPLETION_INDEX="1"))
        outside = subprocess.run(["/bin/sh", "-c", script], capture_output=True,
                                 env=dict(environment, JOB_COMPLETION_INDEX=str(parts)))
        assert outside.returncode != 0, "an index past the parts did not fail"
        assert not os.path.exists(os.path.join(shared, f"part-{parts + 1}")), "it made a part"
        subprocess.run(["placements-join", str(parts), replies], check=True, cwd=shared,
                       env=environment)
        whole = os.path.join(work, "whole")
        os.makedirs(whole)
        subprocess.run([placements], input=replies + "\n", text=True, cwd=whole, check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(shared, "MyFile"), "rb") as joined, \
                open(os.path.join(whole, "MyFile"), "rb") as expected:
            assert joined.read() == expected.read(), "the joined parts are not the whole run"
    finally:
        shutil.rmtree(work)
    print("kubernetes manifests: fields, shape and pod commands hold")


if __name__ == "__main__":
    main()
